#pragma once

#include <optional>
#include <string>
#include <string_view>

// Numbers and texts as the command-line commands write them for other programs.

// Appends the pieces (texts and characters) to `out` in their order: one growing text rather
// than a chain of temporary ones.
template <typename... Pieces>
void AppendTo(std::string& out, const Pieces&... pieces) {
  (out.append(std::string_view(pieces)), ...);
}

// The shortest decimal text that reads back as the same double ("0.1", "2.0794415416798357",
// "1e-300"); the empty text for infinities and NaN.
std::string RoundTripText(double value);
// The same, the empty text where the value is not defined.
std::string RoundTripText(const std::optional<double>& value);

// The value in JSON: its round-trip text, or null where it is not defined or not finite.
std::string JsonNumber(const std::optional<double>& value);

// A field of a CSV row: as it is, or in double quotes (inner quotes doubled) when it holds a
// comma, a quote or a line break.
std::string CsvField(std::string_view text);

// A JSON string literal with its quotes; control characters as \u escapes. Bytes that are not
// valid UTF-8 are written as U+FFFD, so that the output is always valid JSON.
std::string JsonString(std::string_view text);

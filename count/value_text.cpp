/*
 * Reads numbers and options from text under strict rules: an entry must be consumed to its last
 * character, with no blanks around it. The list readers split at commas, check the number of parts
 * and then convert each one. Values are gathered locally and stored only once everything has
 * passed, so a failed read leaves the caller's target unchanged.
 */
#include "count/value_text.h"

#include <charconv>
#include <cmath>

namespace {

// Gives one part more than there are commas: "1,,2" yields three with an empty middle one, and an
// empty text yields one empty part. The parts view the given text and must not outlive it.
std::vector<std::string_view> SplitAtCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

// Wording for messages: 1 gives "one number", 2 gives "two numbers separated by commas", and from
// 5 on the count is in digits.
std::string CountWords(std::size_t count, std::string_view what) {
  static constexpr const char* kNumbers[] = {"no", "one", "two", "three", "four"};
  return (count < 5 ? std::string(kNumbers[count]) : std::to_string(count)) + " " + std::string(what) +
         (count == 1 ? "" : "s") + (count > 1 ? " separated by commas" : "");
}

// Only digits, with one leading minus sign where negative numbers are allowed: from_chars alone
// would accept a number followed by anything, and "+" or blanks would slip through elsewhere.
bool PlainWholeNumber(std::string_view text, bool negativeAllowed) {
  if (negativeAllowed && !text.empty() && text.front() == '-') text.remove_prefix(1);
  // Also refuses a lone minus sign, which is empty once the sign is removed.
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

Outcome<void> ReadWholeNumber(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t* number) {
  std::int64_t value = 0;
  if (!PlainWholeNumber(text, low < 0)) return Failure{"not a whole number"};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The text is known to be digits by now, so a conversion error means the value overflows 64
  // bits, and it is reported as out of range like any other value beyond the limits.
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return Failure{"out of the range " + std::to_string(low) + ".." + std::to_string(high)};
  *number = value;
  return {};
}

Outcome<void> ReadWholeNumbers(std::string_view text, std::size_t count, std::int64_t low, std::int64_t high,
                               std::vector<std::int64_t>* numbers) {
  const std::vector<std::string_view> parts = SplitAtCommas(text);
  if (parts.size() != count) return Failure{"expected " + CountWords(count, "whole number")};
  std::vector<std::int64_t> values;
  for (std::string_view part : parts) {
    std::int64_t value = 0;
    // The range applies to each entry, and the first bad one ends the read and is named in the
    // message.
    if (const Outcome<void> read = ReadWholeNumber(part, low, high, &value); !read)
      return Failure{std::string(part.empty() ? "an empty entry" : part) + " is " + read.reason()};
    values.push_back(value);
  }
  *numbers = std::move(values);
  return {};
}

Outcome<void> ReadRealNumbers(std::string_view text, std::size_t count, std::vector<double>* numbers) {
  const std::vector<std::string_view> parts = SplitAtCommas(text);
  if (parts.size() != count) return Failure{"expected " + CountWords(count, "number")};
  std::vector<double> values;
  for (std::string_view part : parts) {
    double value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // from_chars accepts "inf" and "nan", hence the separate test for finite values; comparing
    // `end` refuses trailing text such as "1.5x".
    if (part.empty() || error != std::errc() || end != part.data() + part.size() || !std::isfinite(value))
      return Failure{std::string(part.empty() ? "an empty entry" : part) + " is not a finite number"};
    values.push_back(value);
  }
  *numbers = std::move(values);
  return {};
}

Outcome<void> ReadGreyMapping(std::string_view text, GreyMapping::Kind kind, GreyMapping* mapping) {
  // MinMax counts as no option given yet. A mapping of the other kind is refused before the text
  // is even read.
  if (mapping->kind != GreyMapping::Kind::MinMax && mapping->kind != kind)
    return Failure{"give only one of --levels and --stretch"};
  std::vector<double> bounds;
  if (const Outcome<void> read = ReadRealNumbers(text, 2, &bounds); !read) return read;
  const GreyMapping read{kind, bounds[0], bounds[1]};
  // The bounds are judged as a pair here, after each has been read as a finite number.
  if (std::string problem = MappingProblem(read); !problem.empty()) return Failure{problem};
  *mapping = read;
  return {};
}

Outcome<void> ReadHduChoice(const std::string& text, FitsHduChoice* choice) {
  const Outcome<FitsHduChoice> read = ParseFitsHduChoice(text);
  if (!read) return Failure{read.reason()};
  *choice = *read;
  return {};
}

/*
 * Parses a checked header with WCSLIB's fitshdr and keeps its numbers and strings by keyword, each
 * number together with its text as the card has it. The constructor does all the parsing, and
 * Number and Text only look up the result. If the header is empty or the parser fails, nothing is
 * stored and every lookup comes back empty.
 */
#include "image/fits/fits_header_keys.h"

#include <cstring>
#include <memory>

#include <fitshdr.h>
#include <wcsutil.h>

namespace {

constexpr std::size_t kRecordLength = 80;

// The value of a numeric keyrecord as written: columns 11 to 80 up to a comment, without blanks.
std::string WrittenNumber(const std::string& header, int record) {
  std::string field = header.substr(static_cast<std::size_t>(record) * kRecordLength + 10, kRecordLength - 10);
  // A number holds no slash, so the first one starts the comment: "1.50 / scale" gives "1.50".
  field = field.substr(0, field.find('/'));
  const std::size_t first = field.find_first_not_of(' '), last = field.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : field.substr(first, last - first + 1);
}

}  // namespace

FitsHeaderKeys::FitsHeaderKeys(const CheckedFitsHeader& checked) {
  const std::string& header = checked.Reserialised();
  const int records = static_cast<int>(header.size() / kRecordLength);
  if (records == 0) return;
  int rejected = 0;
  fitskey* parsed = nullptr;
  if (fitshdr(header.data(), records, 0, nullptr, &rejected, &parsed) != 0 || parsed == nullptr) return;
  // The parser allocates the array, so WCSLIB's own function has to free it, after the loop has
  // copied what it keeps.
  const std::unique_ptr<fitskey, void (*)(void*)> owned(parsed, wcsdealloc);

  std::string* continuing = nullptr;  // the string a CONTINUE record adds to
  for (int k = 0; k < records; ++k) {
    const fitskey& key = parsed[k];
    const std::string keyword(key.keyword, strnlen(key.keyword, 8));
    const bool isString = key.type > 0 && key.type % 10 == 8;
    if (keyword == "CONTINUE") {
      if (continuing != nullptr && isString) *continuing += key.keyvalue.s;
      continue;
    }
    // Any other record ends a continued string. The pointer is thus never held across an insertion
    // into the map.
    continuing = nullptr;
    // The first record of a repeated keyword wins, and the CONTINUE records of a skipped one are
    // dropped with it.
    if (key.status != 0 || key.type <= 0 || values_.count(keyword) != 0) continue;
    switch (key.type) {
      case 2: values_.emplace(keyword, WrittenValue{static_cast<double>(key.keyvalue.i), WrittenNumber(header, k)}); break;
      case 3: values_.emplace(keyword, WrittenValue{static_cast<double>(key.keyvalue.k), WrittenNumber(header, k)}); break;
      case 5: values_.emplace(keyword, WrittenValue{key.keyvalue.f, WrittenNumber(header, k)}); break;
      // Of the other types only strings are kept; a logical or complex value leaves the keyword
      // absent.
      default:
        if (isString) continuing = &std::get<std::string>(values_.emplace(keyword, std::string(key.keyvalue.s)).first->second);
        break;
    }
  }
}

std::optional<double> FitsHeaderKeys::Number(std::string_view keyword) const {
  const auto at = values_.find(keyword);
  if (at == values_.end()) return std::nullopt;
  if (const auto* number = std::get_if<WrittenValue>(&at->second)) return number->value;
  return std::nullopt;
}

std::optional<std::string> FitsHeaderKeys::Text(std::string_view keyword) const {
  const auto at = values_.find(keyword);
  if (at == values_.end()) return std::nullopt;
  if (const std::string* text = std::get_if<std::string>(&at->second)) {
    // The parser leaves a blank string as one blank.
    if (text->find_first_not_of(' ') == std::string::npos) return std::nullopt;
    return *text;
  }
  // The card's own text keeps what a double would lose, such as the last zero of 1.50.
  return std::get<WrittenValue>(at->second).written;
}

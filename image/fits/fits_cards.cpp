/*
 * Checks the text of a FITS header card by card and reads single values out of cards.
 * CheckFitsHeaderCards fills two texts of a CheckedFitsHeader in one pass: the accepted cards as
 * they stand, and a stricter copy that Reserialised builds from what the parsers understood. The
 * parsers work in two steps: CardValue cuts the value field out of a card, then FitsString,
 * FitsLogical, FitsInteger or FitsReal judges that field. CardValue and HeaderValue return views
 * into the caller's text, which must outlive them.
 */
#include "image/fits/fits_cards.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

bool Printable(unsigned char byte) { return byte >= 0x20 && byte <= 0x7E; }

bool IsCommentary(std::string_view keyword) { return keyword.empty() || keyword == "COMMENT" || keyword == "HISTORY"; }

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The card's keyword for a message, or nothing when its keyword field itself is not printable.
std::string NamedCard(std::size_t number, std::string_view card) {
  std::string text = "card " + std::to_string(number);
  const std::string_view field = card.substr(0, 8);
  for (const char c : field)
    if (!Printable(static_cast<unsigned char>(c))) return text;
  const std::string_view keyword = CardKeyword(card);
  return text + " (" + (keyword.empty() ? std::string("blank keyword") : std::string(keyword)) + ")";
}

std::string HexByte(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

bool StandardKeyword(std::string_view keyword) {
  if (keyword.empty()) return false;
  for (const char c : keyword)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
  return true;
}

// The inverse of FitsString but for trailing blanks: O'Hara becomes 'O''Hara'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

// A printable card written again from what it says, or empty when it says nothing WCSLIB reads.
std::string Reserialised(std::string_view card) {
  const std::string_view keyword = CardKeyword(card);
  if (keyword == "CONTINUE") {
    const std::size_t first = card.find_first_not_of(' ', 8);
    if (first == std::string_view::npos || card[first] != '\'') return {};
    std::string value(card.substr(first));
    // CardValue wants '=' in column 9, which a CONTINUE card lacks. The ten characters put in
    // front supply it, and the string then starts in column 11.
    value.insert(0, "CONTINUE= ");  // read as a value card, then named again
    const std::optional<std::string_view> field = CardValue(value);
    const std::optional<std::string> text = field ? FitsString(*field) : std::nullopt;
    if (!text) return {};
    std::string written = "CONTINUE  " + Quoted(*text);
    // A card that grew past 80 characters is dropped whole, since a cut would lose the closing
    // quote. A full string that began in column 9 takes 72 characters, and with the ten before it
    // makes 82.
    return written.size() <= kFitsCard ? written.append(kFitsCard - written.size(), ' ') : std::string();
  }
  if (!StandardKeyword(keyword)) return {};
  const std::optional<std::string_view> value = CardValue(card);
  if (!value || value->empty()) return {};
  std::string written(keyword);
  written.resize(8, ' ');
  written += "= ";
  if ((*value)[0] == '\'') {
    const std::optional<std::string> text = FitsString(*value);
    if (!text) return {};
    written += Quoted(*text);
  } else if (FitsLogical(*value) || FitsInteger(*value) || FitsReal(*value)) {
    // The number keeps its own spelling, so no digits are lost in a round trip through double. An
    // integer beyond 64 bits still gets here, because FitsReal takes it.
    written.append(value->size() < 20 ? 20 - value->size() : 0, ' ');
    written += *value;
  } else {
    return {};
  }
  return written.size() <= kFitsCard ? written.append(kFitsCard - written.size(), ' ') : std::string();
}

}  // namespace

Outcome<CheckedFitsHeader> CheckFitsHeaderCards(std::string_view text) {
  CheckedFitsHeader checked;
  checked.text_.reserve(text.size());
  for (std::size_t at = 0, number = 1; at + kFitsCard <= text.size(); at += kFitsCard, ++number) {
    const std::string_view card = text.substr(at, kFitsCard);
    if (card.substr(0, 8) == "END     ") break;
    // Index of the first unprintable byte, from 0; kFitsCard means that there is none. The message
    // counts columns from 1, so index 14 is column 15.
    std::size_t bad = 0;
    while (bad < kFitsCard && Printable(static_cast<unsigned char>(card[bad]))) ++bad;
    if (bad < kFitsCard) {
      // The keyword of a card whose keyword field holds such bytes cannot be known.
      const bool commentary = bad >= 8 && IsCommentary(CardKeyword(card));
      if (!commentary)
        return Failure{NamedCard(number, card) + " holds a byte that is not printable ASCII (" +
                       HexByte(static_cast<unsigned char>(card[bad])) + " in column " + std::to_string(bad + 1) + ")"};
      checked.warnings_.push_back(NamedCard(number, card) + " holds bytes that are not printable ASCII; left out");
      continue;
    }
    checked.text_.append(card);
    // Adds either a whole card or nothing, so the two texts may differ in their number of cards,
    // and an index into one does not fit the other.
    checked.reserialised_.append(Reserialised(card));
  }
  // Blank cards before the END card are the header's padding.
  while (!checked.text_.empty() && checked.text_.find_first_not_of(' ', checked.text_.size() - kFitsCard) == std::string::npos)
    checked.text_.resize(checked.text_.size() - kFitsCard);
  // CardCount takes one card off for END, so END must follow whenever the text is not empty. When
  // only blank cards were read, both texts are empty here, as Reserialised gives nothing for a
  // blank keyword.
  if (!checked.text_.empty()) {
    const std::string end = std::string("END").append(kFitsCard - 3, ' ');
    checked.text_.append(end);
    checked.reserialised_.append(end);
  }
  return checked;
}

std::string_view CardKeyword(std::string_view card) {
  const std::string_view field = card.substr(0, std::min<std::size_t>(8, card.size()));
  const std::size_t last = field.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : field.substr(0, last + 1);
}

std::optional<std::string_view> CardValue(std::string_view card) {
  // No value at all means that this is not a value card; an empty view, returned further down,
  // means a value card with nothing after its '='.
  if (card.size() < 10 || card[8] != '=') return std::nullopt;
  const std::string_view keyword = CardKeyword(card);
  if (keyword == "COMMENT" || keyword == "HISTORY" || keyword.empty()) return std::nullopt;
  std::string_view rest = card.substr(9);
  const std::size_t first = rest.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::string_view();
  rest = rest.substr(first);
  if (rest[0] == '\'') {
    // A string runs to the quote that is not doubled.
    std::size_t end = 1;
    while (end < rest.size()) {
      if (rest[end] == '\'') {
        // A doubled quote is part of the text, so both are stepped over: 'O''Hara' ends at its
        // last quote, not at the second.
        if (end + 1 < rest.size() && rest[end + 1] == '\'') {
          end += 2;
          continue;
        }
        return rest.substr(0, end + 1);
      }
      ++end;
    }
    return rest;  // an unended string, which FitsString refuses
  }
  // Only unquoted values get here, so the first slash starts the comment: "3.5 / gain" gives
  // "3.5". A slash inside a string was passed over above.
  return Trimmed(rest.substr(0, rest.find('/')));
}

std::optional<std::int64_t> FitsInteger(std::string_view value) {
  value = Trimmed(value);
  std::size_t at = 0;
  const bool negative = !value.empty() && value[0] == '-';
  if (!value.empty() && (value[0] == '+' || value[0] == '-')) at = 1;
  if (at == value.size()) return std::nullopt;
  std::uint64_t magnitude = 0;
  for (; at < value.size(); ++at) {
    const char c = value[at];
    if (c < '0' || c > '9') return std::nullopt;
    // Tests before multiplying, as unsigned overflow would wrap unnoticed: 1844674407370955161 may
    // still take a 5, which makes UINT64_MAX, but not a 6.
    if (magnitude > (UINT64_MAX - static_cast<std::uint64_t>(c - '0')) / 10) return std::nullopt;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // The negative side reaches one further, to -2^63. Negating as unsigned below gets that value
  // without overflowing a signed type.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  if (magnitude > limit) return std::nullopt;
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

std::optional<double> FitsReal(std::string_view value) {
  // The form is checked by hand because strtod alone would also take "inf", "nan" and hexadecimal,
  // and does not know the exponent letter D, which is copied as 'e'.
  value = Trimmed(value);
  // A sign, digits with at most one point, and an exponent of E or D: the standard's forms.
  std::string text;
  std::size_t at = 0, digits = 0;
  const auto take = [&](char c) { text.push_back(c); ++at; };
  if (at < value.size() && (value[at] == '+' || value[at] == '-')) take(value[at]);
  while (at < value.size() && value[at] >= '0' && value[at] <= '9') take(value[at]), ++digits;
  if (at < value.size() && value[at] == '.') {
    take('.');
    while (at < value.size() && value[at] >= '0' && value[at] <= '9') take(value[at]), ++digits;
  }
  // "5." and ".5" pass; a lone point or sign does not.
  if (digits == 0) return std::nullopt;
  if (at < value.size() && (value[at] == 'E' || value[at] == 'e' || value[at] == 'D' || value[at] == 'd')) {
    take('e');
    if (at < value.size() && (value[at] == '+' || value[at] == '-')) take(value[at]);
    std::size_t exponent = 0;
    while (at < value.size() && value[at] >= '0' && value[at] <= '9') take(value[at]), ++exponent;
    if (exponent == 0) return std::nullopt;
  }
  if (at != value.size()) return std::nullopt;
  // strtod sets errno but does not clear it, so an older ERANGE could be mistaken for its own.
  errno = 0;
  const double read = std::strtod(text.c_str(), nullptr);
  // ERANGE also reports underflow, whose result is finite and is kept; only overflow is refused.
  if (errno == ERANGE && !std::isfinite(read)) return std::nullopt;
  if (!std::isfinite(read)) return std::nullopt;
  return read;
}

std::optional<bool> FitsLogical(std::string_view value) {
  value = Trimmed(value);
  if (value == "T") return true;
  if (value == "F") return false;
  return std::nullopt;
}

std::optional<std::string> FitsString(std::string_view value) {
  if (value.size() < 2 || value.front() != '\'' || value.back() != '\'') return std::nullopt;
  std::string text;
  for (std::size_t at = 1; at + 1 < value.size(); ++at) {
    text.push_back(value[at]);
    // Skips the second quote of a pair without looking at it, relying on CardValue to have ended
    // the field at the first quote that is not doubled.
    if (value[at] == '\'') ++at;  // a doubled quote
  }
  // For a text of blanks alone the search gives npos, and npos + 1 is 0, so everything is erased.
  // Leading blanks stay.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::optional<std::string_view> HeaderValue(const CheckedFitsHeader& header, std::string_view keyword) {
  // The first card of the keyword decides, even when it has no value; later duplicates are not
  // looked at.
  for (std::size_t card = 0; card < header.CardCount(); ++card)
    if (CardKeyword(header.Card(card)) == keyword) return CardValue(header.Card(card));
  return std::nullopt;
}

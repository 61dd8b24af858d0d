/*
 * Builds an 8-bit FITS image file in memory. The makers of value cards turn a value into text and
 * hand it to Card, which lays out the columns; commentary cards, having no value field, are laid
 * out on their own. ByteImageFits joins the mandatory cards, the caller's cards and END, fills up
 * the block and appends the pixels.
 */
#include "image/fits/fits_byte_image.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

constexpr std::size_t kCard = 80;
constexpr std::size_t kBlock = 2880;

std::string Printable(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
  return out;
}

// "KEYWORD = " and the value right-aligned to column 30 (a number) or from column 11 (a text),
// then " / comment", padded or cut to 80 characters.
std::string Card(std::string_view keyword, const std::string& value, bool text, std::string_view comment) {
  std::string card(Printable(keyword.substr(0, 8)));
  card.resize(8, ' ');
  card += "= ";
  // A number shorter than 20 characters is padded on the left: "8" gets 19 blanks and lands in
  // column 30.
  if (text) card += value;
  else card += std::string(value.size() < 20 ? 20 - value.size() : 0, ' ') + value;
  // A comment goes in only when at least one of its characters fits after " / ".
  if (!comment.empty() && card.size() + 3 < kCard) card += " / " + Printable(comment);
  card.resize(kCard, ' ');
  return card;
}

}  // namespace

std::string FitsTextCard(std::string_view keyword, std::string_view text, std::string_view comment) {
  std::string quoted = "'";
  for (const char c : Printable(text)) {
    // A quote and its double are taken or left together, so a cut cannot leave a lone quote that
    // ends the string early.
    const std::size_t needs = c == '\'' ? 2 : 1;
    if (quoted.size() + needs + 1 > kCard - 10) break;  // the closing quote must fit
    quoted += c;
    if (c == '\'') quoted += c;
  }
  // A text of fewer than 8 characters is padded to 8, as the standard asks.
  while (quoted.size() < 9) quoted += ' ';
  quoted += '\'';
  return Card(keyword, quoted, true, comment);
}

std::string FitsRealCard(std::string_view keyword, double value, std::string_view comment) {
  char digits[32];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  std::string number(digits, written.ptr);
  for (char& c : number) c = c == 'e' ? 'E' : c;
  // to_chars writes 5.0 as "5", which would read as an integer; 1E+20 needs no point.
  if (number.find_first_of(".E") == std::string::npos) number += ".0";
  return Card(keyword, number, false, comment);
}

std::string FitsWholeCard(std::string_view keyword, std::int64_t value, std::string_view comment) {
  return Card(keyword, std::to_string(value), false, comment);
}

std::string FitsCommentaryCard(std::string_view keyword, std::string_view text) {
  std::string card(keyword.substr(0, 8));
  card.resize(8, ' ');
  card += Printable(text.substr(0, kCard - 8));
  card.resize(kCard, ' ');
  return card;
}

std::string_view FitsCardKeyword(std::string_view card) {
  std::string_view keyword = card.substr(0, std::min<std::size_t>(8, card.size()));
  while (!keyword.empty() && keyword.back() == ' ') keyword.remove_suffix(1);
  return keyword;
}

std::vector<std::uint8_t> ByteImageFits(int width, int height, const std::vector<std::string>& cards,
                                        const std::vector<std::uint8_t>& rows) {
  std::string header;
  header += Card("SIMPLE", "T", false, "a FITS file");
  header += FitsWholeCard("BITPIX", 8, "unsigned bytes");
  header += FitsWholeCard("NAXIS", 2);
  header += FitsWholeCard("NAXIS1", width, "columns");
  header += FitsWholeCard("NAXIS2", height, "rows");
  for (const std::string& card : cards) header += card.substr(0, kCard) + std::string(kCard - std::min(kCard, card.size()), ' ');
  std::string end = "END";
  end.resize(kCard, ' ');
  header += end;
  // Rounds up to whole blocks: 16 cards make 1280 characters, which become 2880.
  header.resize((header.size() + kBlock - 1) / kBlock * kBlock, ' ');
  const std::size_t data = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<std::uint8_t> file(header.size() + (data + kBlock - 1) / kBlock * kBlock, 0);
  std::memcpy(file.data(), header.data(), header.size());
  // Missing rows stay zero and surplus bytes are left out.
  std::copy_n(rows.begin(), std::min(data, rows.size()), file.begin() + static_cast<std::ptrdiff_t>(header.size()));
  return file;
}

/*
 * Walks the boxes of a JP2 file, in memory or on disk, and turns the first XML box that yields
 * keywords into FITS cards. Both walks compare the signature first, pass each box header through
 * the same bounds check and step on by the box's whole length. The XML text then goes to one
 * shared scanner, which picks out the elements, unescapes and trims their text and formats a card
 * from each. Unsound input gives the empty text without a reason, so a caller sees no difference
 * between a damaged file and one without a header.
 */
#include "image/jp2_fits_header.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <vector>

#include "image/fits/fits_cards.h"

namespace {

constexpr std::size_t kCard = 80;
// 4 MiB of content. A larger XML box is stepped over and the walk goes on; for a file on disk this
// also bounds the string that is allocated.
constexpr std::uint64_t kLargestXmlBox = std::uint64_t{4} << 20;
// The signature box that opens every JP2 file: length 12, type "jP  ", content 0D 0A 87 0A.
constexpr std::uint8_t kSignature[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};

// The first byte is the most significant: 00 00 01 02 gives 258. More than 8 bytes would push the
// first ones out of the result.
std::uint64_t BigEndian(const std::uint8_t* bytes, int count) {
  std::uint64_t value = 0;
  for (int k = 0; k < count; ++k) value = value << 8 | bytes[k];
  return value;
}

// A box's header: its type, the size of the header and of the whole box.
struct BoxHeader {
  std::uint32_t type = 0;
  // The box size includes its header, so the content is boxBytes - headerBytes long.
  std::uint64_t headerBytes = 0, boxBytes = 0;
};

constexpr std::uint32_t kXmlBox = 0x786D6C20;  // "xml "

// The header of the box at the start of `bytes` (at least 16 of them, or all there are), in a
// file with `remaining` bytes from the box on; nothing when it is no sound box header.
std::optional<BoxHeader> ReadBoxHeader(const std::uint8_t* bytes, std::size_t available, std::uint64_t remaining) {
  if (available < 8) return std::nullopt;
  BoxHeader box;
  box.type = static_cast<std::uint32_t>(BigEndian(bytes + 4, 4));
  const std::uint64_t length = BigEndian(bytes, 4);
  box.headerBytes = 8;
  // A length of 1 says that the real length follows the type as 64 bits, which makes the header 16
  // bytes long.
  if (length == 1) {
    if (available < 16) return std::nullopt;
    box.headerBytes = 16;
    box.boxBytes = BigEndian(bytes + 8, 8);
  } else {
    // 0: the box runs to the end of the file.
    box.boxBytes = length == 0 ? remaining : length;
  }
  // The lower bound keeps the content length from wrapping below zero and makes each step of a
  // walk at least 8 bytes, so a walk ends; the upper bound keeps the content inside the file.
  if (box.boxBytes < box.headerBytes || box.boxBytes > remaining) return std::nullopt;
  return box;
}

bool IsNameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }

// The text of an element with its five predefined entities and numeric references to ASCII
// replaced; nothing for a reference it does not know.
std::optional<std::string> Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '&') {
      out += text[k];
      continue;
    }
    const std::size_t end = text.find(';', k);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view name = text.substr(k + 1, end - k - 1);
    if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "amp") out += '&';
    else if (name == "quot") out += '"';
    else if (name == "apos") out += '\'';
    else if (name.size() >= 2 && name[0] == '#' && name.size() <= 5 &&
             std::all_of(name.begin() + 1, name.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      // At most four digits get here, so stoi cannot overflow. "&#65;" gives 'A', while the
      // hexadecimal "&#x41;" fails the digit test and is refused.
      const int code = std::stoi(std::string(name.substr(1)));
      if (code < 0x20 || code > 0x7E) return std::nullopt;
      out += static_cast<char>(code);
    } else {
      return std::nullopt;
    }
    // The loop's own increment then passes the ';'. Replaced text is not scanned again, so
    // "&amp;lt;" becomes "&lt;" and not "<".
    k = end;
  }
  return out;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// A card of the keyword and its value as sunpy types it, or nothing.
std::optional<std::string> CardOf(std::string keyword, std::string_view value) {
  std::transform(keyword.begin(), keyword.end(), keyword.begin(), [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
  // Compared after the change to capitals, so "comment" is left out too. An END card from the XML
  // would close the header before the cards that follow it.
  if (keyword.size() > 8 || keyword == "COMMENT" || keyword == "HISTORY" || keyword == "END") return std::nullopt;
  std::string written(value);
  // Only this copy gets the capital E, for the number test and for a number's card; a text value
  // is taken from `value` and keeps its letters.
  std::replace(written.begin(), written.end(), 'e', 'E');
  std::string card = keyword;
  card.resize(8, ' ');
  card += "= ";
  if (IsDigits(value) || (FitsReal(written) && !value.empty())) {
    // The keyword and "= " take 10 columns, leaving 70. A number that needs more is left out,
    // since cutting it would change its value.
    if (written.size() > kCard - 10) return std::nullopt;
    // Numbers end at column 30: "1024" gets 16 spaces before it.
    card.append(written.size() < 20 ? 20 - written.size() : 0, ' ');
    card += written;
  } else {
    // A text longer than a card holds is cut (the long-string convention is not written).
    std::string quoted = "'";
    for (const char c : value) {
      if (c < 0x20 || c > 0x7E) continue;  // line breaks of long texts
      const std::size_t needed = c == '\'' ? 2 : 1;
      // The 1 is for the closing quote, so up to 68 plain characters fit. An apostrophe is counted
      // as the two it is written as, so its pair is never split at the cut.
      if (card.size() + quoted.size() + needed + 1 > kCard) break;
      quoted.append(needed, c);
    }
    card += quoted + "'";
  }
  card.resize(kCard, ' ');
  return card;
}

}  // namespace

std::string FitsCardsOfJp2Xml(std::string_view xml) {
  const std::size_t open = xml.find("<fits>");
  if (open == std::string_view::npos) return {};
  const std::size_t close = xml.find("</fits>", open);
  if (close == std::string_view::npos) return {};
  // 6 is the length of "<fits>".
  const std::string_view body = xml.substr(open + 6, close - open - 6);
  std::string cards;
  // Every path that goes on moves `at` past what it has handled, so the scan advances each time.
  for (std::size_t at = body.find('<'); at != std::string_view::npos; at = body.find('<', at)) {
    std::size_t nameEnd = at + 1;
    while (nameEnd < body.size() && IsNameCharacter(body[nameEnd])) ++nameEnd;
    const std::string name(body.substr(at + 1, nameEnd - at - 1));
    const std::size_t tagEnd = body.find('>', nameEnd);
    // An empty name means a closing tag, a comment or the like; the scan resumes after its '>'.
    if (name.empty() || tagEnd == std::string_view::npos) {
      at = tagEnd == std::string_view::npos ? std::string_view::npos : tagEnd + 1;
      if (at == std::string_view::npos) break;
      continue;
    }
    // The name holds at least one character, so the byte before '>' is still inside this tag.
    if (body[tagEnd - 1] == '/') {  // an empty element
      at = tagEnd + 1;
      continue;
    }
    const std::string closing = "</" + name + ">";
    const std::size_t end = body.find(closing, tagEnd + 1);
    // An element that is never closed ends the scan, but the cards gathered so far are kept.
    if (end == std::string_view::npos) break;
    const std::string_view text = body.substr(tagEnd + 1, end - tagEnd - 1);
    // Moved on before the tests below, so an element that is left out is passed whole, with
    // everything inside it.
    at = end + closing.size();
    if (text.find('<') != std::string_view::npos) continue;  // elements inside
    const std::optional<std::string> value = Unescaped(text);
    if (!value) continue;
    if (const std::optional<std::string> card = CardOf(name, Trimmed(*value))) cards += *card;
  }
  // No END card on its own: the empty answer lets the box walk try the next XML box.
  if (cards.empty()) return {};
  std::string end = "END";
  end.resize(kCard, ' ');
  return cards + end;
}

std::string FitsCardsOfJp2(std::span<const std::uint8_t> file) {
  if (file.size() < sizeof kSignature || !std::equal(std::begin(kSignature), std::end(kSignature), file.begin()))
    return {};
  // The walk starts at 0, so the signature box is its first box. ReadBoxHeader holds each box
  // within `remaining`, so `at` can reach the file's size but not pass it.
  for (std::uint64_t at = 0; at < file.size();) {
    const std::uint64_t remaining = file.size() - at;
    const std::optional<BoxHeader> box =
        ReadBoxHeader(file.data() + at, static_cast<std::size_t>(std::min<std::uint64_t>(remaining, 16)), remaining);
    if (!box) return {};
    if (box->type == kXmlBox && box->boxBytes - box->headerBytes <= kLargestXmlBox) {
      const auto* content = reinterpret_cast<const char*>(file.data() + at + box->headerBytes);
      std::string cards = FitsCardsOfJp2Xml(std::string_view(content, static_cast<std::size_t>(box->boxBytes - box->headerBytes)));
      if (!cards.empty()) return cards;
    }
    at += box->boxBytes;
  }
  return {};
}

std::string FitsCardsOfJp2File(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return {};
  const std::streamoff size = file.tellg();
  if (size < static_cast<std::streamoff>(sizeof kSignature)) return {};
  std::uint8_t start[sizeof kSignature];
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(start), sizeof start) || !std::equal(std::begin(kSignature), std::end(kSignature), start))
    return {};
  const auto total = static_cast<std::uint64_t>(size);
  for (std::uint64_t at = 0; at < total;) {
    std::uint8_t head[16] = {};
    // A read of 16 bytes close to the end of the file comes up short and sets the stream's error
    // flags, which would make later seeks fail; gcount tells how many bytes did arrive.
    file.clear();
    file.seekg(static_cast<std::streamoff>(at));
    file.read(reinterpret_cast<char*>(head), sizeof head);
    const std::uint64_t remaining = total - at;
    const std::optional<BoxHeader> box = ReadBoxHeader(head, static_cast<std::size_t>(file.gcount()), remaining);
    if (!box) return {};
    if (box->type == kXmlBox && box->boxBytes - box->headerBytes <= kLargestXmlBox) {
      std::string xml(static_cast<std::size_t>(box->boxBytes - box->headerBytes), '\0');
      file.clear();
      file.seekg(static_cast<std::streamoff>(at + box->headerBytes));
      if (!file.read(xml.data(), static_cast<std::streamsize>(xml.size()))) return {};
      std::string cards = FitsCardsOfJp2Xml(xml);
      if (!cards.empty()) return cards;
    }
    at += box->boxBytes;
  }
  return {};
}

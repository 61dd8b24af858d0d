#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outcome.h"

// The cards of a FITS header judged as the FITS standard defines them, before any library
// (WCSLIB, CFITSIO) reads one: a card is 80 bytes of printable ASCII (0x20..0x7E). A
// commentary card (COMMENT, HISTORY or a blank keyword) that holds other bytes says nothing a
// reader needs and is left out with a warning, so that the files that read with such notes
// still read; any other card that holds them refuses the whole header, naming the card.

inline constexpr std::size_t kFitsCard = 80;
inline constexpr std::size_t kFitsBlock = 2880;

// A header whose every card passed the check, written again as whole cards of 80 printable
// bytes one after another and an END card (whatever followed the END card left out). Only
// CheckFitsHeaderCards makes one; an empty header is one of no cards, and no END either.
class CheckedFitsHeader {
 public:
  CheckedFitsHeader() = default;

  // The cards, 80 characters each, one after another, the END card last.
  const std::string& Text() const { return text_; }
  // The cards before the END card.
  std::size_t CardCount() const { return text_.empty() ? 0 : text_.size() / kFitsCard - 1; }
  std::string_view Card(std::size_t index) const { return std::string_view(text_).substr(index * kFitsCard, kFitsCard); }
  // The value cards written again from what the card parser read of them (fits_cards.h's
  // rules), for WCSLIB, whose parsers are not safe on every card of printable ASCII: a keyword of
  // the standard's letters (A-Z, 0-9, '-' and '_'), "= " and the value alone (a string quoted
  // anew, a logical, integer or real number as written), and CONTINUE cards of long strings; no
  // comments, no commentary cards, no card whose value does not parse; an END card last.
  const std::string& Reserialised() const { return reserialised_; }
  // One line for each card left out: "card 7 (COMMENT) holds bytes that are not printable ASCII; left out".
  const std::vector<std::string>& Warnings() const { return warnings_; }

  bool operator==(const CheckedFitsHeader& other) const { return text_ == other.text_; }

 private:
  friend Outcome<CheckedFitsHeader> CheckFitsHeaderCards(std::string_view text);
  std::string text_;
  std::string reserialised_;
  std::vector<std::string> warnings_;
};

// Checks a header given as cards of 80 bytes one after another: a FITS file's header (up to its
// END card), the cards that CFITSIO's fits_hdr2str writes, a header that Python hands over or
// one embedded in another format (a JPEG 2000 file's XML box). Reading stops at the END card; a
// piece shorter than a card at the end is no card and is left out. The reason of a refusal
// names the card by its number from 1: "card 12 (CTYPE1) holds a byte that is not printable
// ASCII (0xFF in column 15)".
Outcome<CheckedFitsHeader> CheckFitsHeaderCards(std::string_view text);

// What a card says, read by the FITS standard's rules for the fixed and the free format.

// The keyword: columns 1 to 8 without their trailing blanks.
std::string_view CardKeyword(std::string_view card);
// The value of a value card (columns 9 and 10 "= "; CFITSIO also takes '=' in column 9 alone),
// up to its comment and without blanks around it; empty for a commentary card.
std::optional<std::string_view> CardValue(std::string_view card);

// A value read as each type of the standard; empty when it is no value of that type. Integers
// are checked against 64 bits, reals against the range of a double (1E400 is none).
std::optional<std::int64_t> FitsInteger(std::string_view value);
std::optional<double> FitsReal(std::string_view value);
std::optional<bool> FitsLogical(std::string_view value);
// A quoted string, its doubled quotes made single and its trailing blanks left out.
std::optional<std::string> FitsString(std::string_view value);

// The value of the first card of the keyword in the header, when it has one.
std::optional<std::string_view> HeaderValue(const CheckedFitsHeader& header, std::string_view keyword);

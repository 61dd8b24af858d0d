/*
 * Rewrites a header card by card: the two axis types and the instrument are looked up first, and a
 * header with no sign of the SOHO conventions returns at once. Otherwise the cards are copied in
 * their order into one string, with the replaced and added ones built at full record length, and
 * that string must pass the card check before it is returned.
 */
#include "image/solar_header_cards.h"

#include <cstddef>
#include <optional>
#include <string_view>

#include "image/fits/fits_header_keys.h"
#include "platform/directory.h"

namespace {

constexpr std::size_t kRecord = kFitsCard;

// A card of a keyword and a quoted string, 80 characters.
std::string StringCard(std::string_view keyword, std::string_view value) {
  std::string card(keyword);
  card.resize(8, ' ');
  card += "= '";
  card += value;
  // The quoted text is filled to eight characters, so arcsec gets two blanks before the closing
  // quote and HPLN-TAN none.
  if (value.size() < 8) card.append(8 - value.size(), ' ');
  card += "'";
  card.resize(kRecord, ' ');
  return card;
}

// The standard's axis type for a SOHO one, or nothing.
std::optional<std::string_view> StandardAxisType(const std::optional<std::string>& type) {
  if (!type) return std::nullopt;
  if (EqualIgnoringCase(*type, "Solar-X") || EqualIgnoringCase(*type, "Solar_X")) return "HPLN-TAN";
  if (EqualIgnoringCase(*type, "Solar-Y") || EqualIgnoringCase(*type, "Solar_Y")) return "HPLT-TAN";
  return std::nullopt;
}

}  // namespace

CheckedFitsHeader StandardSolarCards(const CheckedFitsHeader& header) {
  const FitsHeaderKeys keys(header);
  const char* const ctypes[2] = {"CTYPE1", "CTYPE2"};
  const char* const cunits[2] = {"CUNIT1", "CUNIT2"};
  std::optional<std::string_view> standard[2];
  for (int axis = 0; axis < 2; ++axis) standard[axis] = StandardAxisType(keys.Text(ctypes[axis]));
  const std::optional<std::string> instrument = keys.Text("INSTRUME");
  // One recognised axis is enough, and then both axes get a missing unit.
  const bool soho = standard[0] || standard[1] || (instrument && EqualIgnoringCase(*instrument, "EIT"));
  if (!soho) return header;

  std::string cards;
  for (std::size_t k = 0; k < header.CardCount(); ++k) {
    const std::string_view card = header.Card(k);
    bool replaced = false;
    for (int axis = 0; axis < 2; ++axis)
      if (standard[axis] && CardKeyword(card) == ctypes[axis]) {
        cards += StringCard(ctypes[axis], *standard[axis]);
        replaced = true;
      }
    if (!replaced) cards += card;
  }
  for (int axis = 0; axis < 2; ++axis)
    if (!keys.Text(cunits[axis])) cards += StringCard(cunits[axis], "arcsec");
  cards += "END";
  cards.resize(cards.size() + kRecord - 3, ' ');
  Outcome<CheckedFitsHeader> checked = CheckFitsHeaderCards(cards);
  // If the rewritten cards fail the check, the caller gets the header as it came.
  return checked ? std::move(*checked) : header;
}

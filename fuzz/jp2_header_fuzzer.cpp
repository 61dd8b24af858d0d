// Arbitrary bytes as a JPEG 2000 file through the reading of the FITS header in its XML box, as
// the import reads it (FitsCardsOfJp2File), then the card check and the world coordinates, as a
// count reads them. What comes out is whole cards of printable ASCII with an END card last, the
// same as the reading of the bytes in memory gives, and a header the card check takes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/fuzz_scratch.h"
#include "image/fits/fits_cards.h"
#include "image/jp2_fits_header.h"
#include "image/solar_coordinates.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  KeepArtifactsInStartDirectory(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const FuzzScratch scratch;
  const std::string& work = scratch.EmptyWork();
  scratch.WriteFile("frame.jp2", std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string cards = FitsCardsOfJp2File(work + "/frame.jp2");
  Require(cards == FitsCardsOfJp2(std::span(data, size)), "the file and the bytes in memory give the same cards");
  if (cards.empty()) return 0;
  Require(cards.size() % kFitsCard == 0, "whole cards");
  Require(cards.compare(cards.size() - kFitsCard, 3, "END") == 0, "an END card last");
  for (const char c : cards) Require(c >= 0x20 && c <= 0x7E, "printable ASCII");
  const Outcome<CheckedFitsHeader> checked = CheckFitsHeaderCards(cards);
  Require(static_cast<bool>(checked), "the card check takes the cards");
  if (!checked) return 0;
  Require(checked->Warnings().empty(), "no card left out");
  const SolarCoordinates coordinates(*checked);
  (void)coordinates.PixelToHeliographic({1, 1});
  return 0;
}

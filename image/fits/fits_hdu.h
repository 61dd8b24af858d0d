#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/fits/fits_cards.h"
#include "platform/outcome.h"

// An HDU's structure as its header's mandatory keywords give it, judged by the FITS standard:
// SIMPLE (the first HDU) or XTENSION, then BITPIX, NAXIS and NAXIS1..NAXISn in that order, and
// for an extension PCOUNT and GCOUNT after them; BITPIX one of 8, 16, 32, 64, -32 and -64, NAXIS
// 0 to 999, every NAXISn a whole number of at least 0, an IMAGE extension's PCOUNT 0 and
// GCOUNT 1, and a data unit whose size can be counted.

enum class FitsHduKind { Primary, Image, BinaryTable, AsciiTable, OtherExtension };

inline constexpr int kMostStandardFitsAxes = 999;

struct FitsHdu {
  FitsHduKind kind = FitsHduKind::Primary;
  int bitpix = 8;
  std::vector<std::int64_t> axes;  // NAXIS1, NAXIS2, ...
  std::int64_t pcount = 0, gcount = 1;
  bool randomGroups = false;  // a primary HDU of random groups (NAXIS1 = 0, GROUPS = T)
  std::int64_t dataBytes = 0;  // the data unit's bytes, without the padding to a whole block
  std::string extname;         // EXTNAME, when the header has one
  // A binary table that holds a tile-compressed image (ZIMAGE = T), with that image's axes
  // (ZNAXIS1, ...).
  bool tileCompressed = false;
  std::vector<std::int64_t> compressedAxes;

  // The data unit padded to whole blocks of 2880 bytes.
  std::int64_t PaddedDataBytes() const { return (dataBytes + kFitsBlock - 1) / kFitsBlock * kFitsBlock; }
  // The axes of the image the HDU holds (of a tile-compressed one, the image's own); none for a
  // table or random groups.
  const std::vector<std::int64_t>& ImageAxes() const;
  // The HDU holds an image of two axes or more, none of them empty: one the import can read.
  bool HoldsImage() const;
  // "an empty primary HDU", "a binary table", "an image of 3 axes", ... for messages.
  std::string Description() const;
};

// The structure of an HDU from its checked header; `primary`: the header is the file's first.
Outcome<FitsHdu> ReadFitsHdu(const CheckedFitsHeader& header, bool primary);

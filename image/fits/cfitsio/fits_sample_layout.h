#pragma once

#include <fitsio.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/sample_view.h"

// How the samples of a plain FITS image are read, so that the FITS reader and the tile decoder,
// which reads a tile-compressed image as the plain image it decompresses to, give the same plane.

inline constexpr int kMostFitsAxes = 9;

// The kind of samples for the description ("16-bit unsigned") of CFITSIO's equivalent type.
std::string FitsKindOf(int equivalentType);

// A keyword's value, when the header has it.
template <typename T>
std::optional<T> FitsKeyValue(fitsfile* file, int datatype, const char* name) {
  int status = 0;
  T value{};
  if (fits_read_key(file, datatype, name, &value, nullptr, &status) != 0) {
    fits_clear_errmsg();
    return std::nullopt;
  }
  return value;
}

// How the image's samples are read: into which type, by which CFITSIO data type, whether
// CFITSIO scales them, and how undefined pixels are told.
struct FitsSampleLayout {
  SampleType type = SampleType::U8;
  int datatype = TBYTE;
  bool stored = false;  // read as stored, the scaling kept in the plane's scale and zero
  bool nullsAsNaN = false;
  double scale = 1, zero = 0;
  std::optional<std::int64_t> blank;
};

// The layout of the current image HDU of `file`, of CFITSIO's stored and equivalent types.
FitsSampleLayout FitsLayoutOf(fitsfile* file, int storedType, int equivalentType, bool compressed);

// Every card of the current HDU, 80 characters each; of a compressed image, the header of the
// image it holds. Empty when CFITSIO cannot give them.
std::string FitsHeaderCards(fitsfile* file);

// Reverses the order of `count` rows of `rowBytes` bytes, each pair exchanged through `spare`
// (a row's worth) with memcpy, which moves whole vectors where a loop over the bytes moves one.
void ReverseRows(std::byte* rows, std::size_t rowBytes, int count, std::byte* spare);

/*
 * Walks the HDUs in file order, settles on one image and returns its first plane. FitsSource opens
 * and checks the file, and ReadFits then judges the size before it takes one of two ways: a
 * tile-compressed image goes back to FitsSource for decoding, a plain one gets a layout, a zeroed
 * plane and ReadRows to fill it. One CFITSIO status runs through the walk; once it is nonzero the
 * loop ends and the last statement words it as the reason.
 */
#include "image/fits/module/fits_reader.h"

#include <fitsio.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <strings.h>
#include <limits>
#include <vector>

#include "image/fits/cfitsio/fits_header_view.h"
#include "image/fits/cfitsio/cfitsio_handle.h"
#include "image/fits/cfitsio/fits_sample_layout.h"
#include "image/fits/module/fits_source.h"
#include "image/image_limits.h"

namespace {

// About this many bytes of samples are read in one call.
constexpr std::int64_t kBlockBytes = std::int64_t{1} << 20;

// Reads the first plane in blocks of whole rows, each
// block put in its place from the bottom of the plane up and turned there.
int ReadRows(fitsfile* file, const FitsSampleLayout& layout, SamplePlane& plane) {
  int status = 0;
  // With scaling reset to 1 and 0, CFITSIO hands over the integers as stored; the plane carries
  // the scale and zero instead.
  if (layout.stored) fits_set_bscale(file, 1, 0, &status);
  const std::size_t rowBytes = static_cast<std::size_t>(plane.width) * static_cast<std::size_t>(SampleBytes(plane.type));
  // A row longer than a block still gets read, one at a time. Rows of 2000 bytes go 1048576 / 2000
  // = 524 to a block.
  const std::int64_t blockRows = std::max<std::int64_t>(1, kBlockBytes / static_cast<std::int64_t>(rowBytes));
  double nanDouble = std::numeric_limits<double>::quiet_NaN();
  float nanFloat = std::numeric_limits<float>::quiet_NaN();
  void* nulls = nullptr;
  // CFITSIO reads the null value in the type of `datatype`, so the pointer must match it; a null
  // pointer turns the test for undefined pixels off.
  if (layout.nullsAsNaN) nulls = layout.datatype == TFLOAT ? static_cast<void*>(&nanFloat) : static_cast<void*>(&nanDouble);
  std::vector<std::byte> spare(rowBytes);
  // CFITSIO counts pixels from 1. The axes past the second stay at 1, which keeps the read in a
  // cube's first plane.
  std::array<LONGLONG, kMostFitsAxes> first;
  first.fill(1);
  for (int row = 0; row < plane.height && status == 0; row += static_cast<int>(blockRows)) {
    const int count = static_cast<int>(std::min<std::int64_t>(blockRows, plane.height - row));
    // For 10 rows in blocks of 4, file rows 0-3 land at plane rows 6-9, rows 4-7 at 2-5, and the
    // last two at 0-1.
    std::byte* block = plane.samples.data() + static_cast<std::size_t>(plane.height - row - count) * rowBytes;
    first[1] = row + 1;
    int anyUndefined = 0;
    fits_read_pixll(file, layout.datatype, first.data(), static_cast<LONGLONG>(count) * plane.width, nulls, block, &anyUndefined, &status);
    ReverseRows(block, rowBytes, count, spare.data());
  }
  return status;
}

// True when CFITSIO's current HDU, number `hdu` from 1, is the one chosen by number (from 0) or
// by EXTNAME.
bool ChosenHdu(fitsfile* file, int hdu, const FitsHduChoice& choice) {
  if (choice.number) return *choice.number == hdu - 1;
  char name[FLEN_VALUE] = {};
  int status = 0;
  // A missing EXTNAME is an ordinary mismatch: it has its own status, so the walk goes on, and its
  // message is cleared so that no later reason quotes it.
  if (fits_read_key(file, TSTRING, "EXTNAME", name, nullptr, &status) != 0) {
    fits_clear_errmsg();
    return false;
  }
  return ::strcasecmp(name, choice.name.c_str()) == 0;
}

}  // namespace

Outcome<SamplePlane> ReadFits(const std::string& path, const FitsHduChoice& choice) {
  // Declared before the handle so that it is destroyed after it: CFITSIO reads through this
  // object's descriptor.
  FitsSource source;
  CfitsioHandle file;
  int status = 0;
  if (const Outcome<void> opened = source.Open(path, file.Handle()); !opened) return Failure{opened.reason()};
  int hduCount = 0;
  fits_get_num_hdus(file.Get(), &hduCount, &status);
  for (int hdu = 1; hdu <= hduCount && status == 0; ++hdu) {
    int hduType = 0;
    // A failed move leaves `status` set, so this `continue` ends the loop.
    if (fits_movabs_hdu(file.Get(), hdu, &hduType, &status) != 0) continue;
    if (choice.Given() && !ChosenHdu(file.Get(), hdu, choice)) continue;
    const bool named = choice.Given();
    int axes = 0;
    std::array<LONGLONG, kMostFitsAxes> size{};
    // CFITSIO reports a tile-compressed image as an image HDU too, which is how one reaches the
    // tile branch below. An unsuitable HDU that was chosen ends the search; otherwise the next is
    // tried.
    if (hduType != IMAGE_HDU || fits_get_img_dim(file.Get(), &axes, &status) != 0 || axes < 2) {
      if (named) break;
      continue;
    }
    if (fits_get_img_sizell(file.Get(), kMostFitsAxes, size.data(), &status) != 0) break;
    if (size[0] == 0 || size[1] == 0) {
      if (named) break;
      continue;
    }
    // Must come before the casts to int and the allocation of the plane.
    if (!ImportSizeFits(size[0], size[1])) {
      return Failure{"the image of " + std::to_string(size[0]) + " x " + std::to_string(size[1]) + " pixels is too large"};
    }
    if (fits_is_compressed_image(file.Get(), &status)) return source.DecodeTiles(hdu, size[0], size[1]);
    int storedType = 0, equivalentType = 0;
    fits_get_img_type(file.Get(), &storedType, &status);
    fits_get_img_equivtype(file.Get(), &equivalentType, &status);
    if (status != 0) break;
    const FitsSampleLayout layout = FitsLayoutOf(file.Get(), storedType, equivalentType, false);
    SamplePlane plane = SamplePlane::Zeroed(layout.type, static_cast<int>(size[0]), static_cast<int>(size[1]), FitsKindOf(equivalentType));
    plane.scale = layout.scale;
    plane.zero = layout.zero;
    plane.blank = layout.blank;
    plane.header = FitsHeaderCards(file.Get());
    plane.rowsFromBottom = true;
    status = ReadRows(file.Get(), layout, plane);
    if (status != 0) break;
    return plane;
  }
  return Failure{status != 0      ? "damaged FITS file: " + CfitsioStatusText(status)
                 : choice.Given() ? "the HDU chosen holds no image of two axes"
                                  : "the FITS file holds no image of two axes"};
}

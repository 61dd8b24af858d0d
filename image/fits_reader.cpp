/*
 * Looks through the HDUs in order for the first image with two nonempty axes and reads its first
 * plane in a single call, as bytes when the type after scaling is unsigned 8-bit and as doubles
 * otherwise. The rows are then flipped in memory. FitsSource opens the file and deals with tiles
 * before the pixel type is asked for. A nonzero CFITSIO status ends the loop and becomes the error
 * text.
 */
#include "image/fits_reader.h"

#include <fitsio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "image/fits_source.h"
#include "image/image_limits.h"

namespace {

constexpr int kMostAxes = 9;

// CFITSIO's text for a status, with the first message it stacked, if any.
std::string CfitsioReason(int status) {
  char text[FLEN_STATUS] = {};
  fits_get_errstatus(status, text);
  std::string reason = text;
  char message[FLEN_ERRMSG] = {};
  // A message that merely repeats the status text is not added.
  if (fits_read_errmsg(message) != 0 && std::string(message) != reason) reason += " (" + std::string(message) + ")";
  // CFITSIO's message stack is shared by the whole process; what stayed on it could turn up in the
  // reason for a later failure.
  fits_clear_errmsg();
  return reason;
}

// Takes the type after BSCALE and BZERO: 16-bit integers stored with BZERO 32768 are named "16-bit
// unsigned".
std::string KindOf(int equivalentType) {
  switch (equivalentType) {
    case BYTE_IMG: return "8-bit";
    case SBYTE_IMG: return "8-bit signed";
    case SHORT_IMG: return "16-bit";
    case USHORT_IMG: return "16-bit unsigned";
    case LONG_IMG: return "32-bit integer";
    case ULONG_IMG: return "32-bit unsigned";
    case LONGLONG_IMG: return "64-bit integer";
    case FLOAT_IMG: return "32-bit float";
    case DOUBLE_IMG: return "64-bit float";
  }
  return "FITS";
}

// Turns the rows upside down, so that the file's first row ends at the bottom.
template <typename T>
void FlipRows(std::vector<T>& rows, int width, int height) {
  // With 5 rows it swaps 0 with 4 and 1 with 3 and leaves row 2; a single row stays put.
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(rows.begin() + static_cast<std::ptrdiff_t>(top) * width,
                     rows.begin() + static_cast<std::ptrdiff_t>(top + 1) * width,
                     rows.begin() + static_cast<std::ptrdiff_t>(bottom) * width);
}

class FitsFile {
 public:
  ~FitsFile() {
    // A destructor cannot report a failed close, so this status is dropped.
    int status = 0;
    if (file_ != nullptr) fits_close_file(file_, &status);
  }
  fitsfile** Handle() { return &file_; }
  fitsfile* Get() const { return file_; }

 private:
  fitsfile* file_ = nullptr;
};

}  // namespace

std::optional<SamplePlane> ReadFits(const std::string& path, std::string* error) {
  // Declared ahead of `file` so that the CFITSIO file is closed while its source still exists.
  FitsSource source;
  FitsFile file;
  int status = 0;
  if (!source.Open(path, file.Handle(), error)) return std::nullopt;
  int hduCount = 0;
  fits_get_num_hdus(file.Get(), &hduCount, &status);
  for (int hdu = 1; hdu <= hduCount && status == 0; ++hdu) {
    int hduType = 0;
    // Two cases share this `continue`: another kind of HDU moves the search on, while a failed
    // move leaves `status` set and stops it.
    if (fits_movabs_hdu(file.Get(), hdu, &hduType, &status) != 0 || hduType != IMAGE_HDU) continue;
    int axes = 0;
    std::array<LONGLONG, kMostAxes> size{};
    if (fits_get_img_dim(file.Get(), &axes, &status) != 0 || axes < 2) continue;
    if (fits_get_img_sizell(file.Get(), kMostAxes, size.data(), &status) != 0) break;
    if (size[0] == 0 || size[1] == 0) continue;
    // Guards the casts to int, the product `count` and the allocations below.
    if (!ImportSizeFits(size[0], size[1])) {
      *error = "the image of " + std::to_string(size[0]) + " x " + std::to_string(size[1]) + " pixels is too large";
      return std::nullopt;
    }
    // Takes the handle's address and may therefore change the pointer, so the calls below ask
    // `file.Get()` afresh.
    if (!source.DecodeTilesApart(file.Handle(), error)) return std::nullopt;
    int equivalentType = 0;
    fits_get_img_equivtype(file.Get(), &equivalentType, &status);
    SamplePlane plane;
    plane.width = static_cast<int>(size[0]);
    plane.height = static_cast<int>(size[1]);
    plane.kind = KindOf(equivalentType);
    // Width times height pixels from (1, 1, ...) is exactly the first plane, whatever further axes
    // there are.
    const LONGLONG count = size[0] * size[1];
    std::array<LONGLONG, kMostAxes> first;
    first.fill(1);
    int anyUndefined = 0;
    if (equivalentType == BYTE_IMG) {
      std::vector<std::uint8_t> levels(static_cast<std::size_t>(count));
      // A null value of 0 tells CFITSIO to make no test for undefined pixels, so a byte equal to
      // BLANK keeps its level.
      unsigned char undefined = 0;
      fits_read_pixll(file.Get(), TBYTE, first.data(), count, &undefined, levels.data(), &anyUndefined, &status);
      FlipRows(levels, plane.width, plane.height);
      plane.levels = std::move(levels);
    } else {
      std::vector<double> values(static_cast<std::size_t>(count));
      // Integer data mark undefined pixels with their BLANK value, which becomes NaN. Real data
      // are read as they are: CFITSIO's test for undefined reals would turn infinities into NaN.
      int storedType = 0;
      // CFITSIO's image types are positive for integers and negative for reals: 16 passes the NaN,
      // -32 passes a null pointer.
      fits_get_img_type(file.Get(), &storedType, &status);
      double undefined = std::numeric_limits<double>::quiet_NaN();
      fits_read_pixll(file.Get(), TDOUBLE, first.data(), count, storedType > 0 ? &undefined : nullptr, values.data(),
                      &anyUndefined, &status);
      FlipRows(values, plane.width, plane.height);
      plane.values = std::move(values);
    }
    // After a failed read the plane, already flipped, is discarded here.
    if (status != 0) break;
    return plane;
  }
  *error = status != 0 ? "damaged FITS file: " + CfitsioReason(status) : "the FITS file holds no image of two axes";
  return std::nullopt;
}

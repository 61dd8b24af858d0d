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
#include "image/fits/module/fits_source.h"
#include "image/image_limits.h"
#include "platform/huge_pages.h"

namespace {

constexpr int kMostAxes = 9;
// About this many bytes of samples are read in one call.
constexpr std::int64_t kBlockBytes = std::int64_t{1} << 20;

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

class FitsFile {
 public:
  ~FitsFile() {
    int status = 0;
    if (file_ != nullptr) fits_close_file(file_, &status);
  }
  fitsfile** Handle() { return &file_; }
  fitsfile* Get() const { return file_; }

 private:
  fitsfile* file_ = nullptr;
};

// A keyword's value, when the header has it.
template <typename T>
std::optional<T> KeyValue(fitsfile* file, int datatype, const char* name) {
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
struct Layout {
  SampleType type = SampleType::U8;
  int datatype = TBYTE;
  bool stored = false;  // read as stored, the scaling kept in the plane's scale and zero
  bool nullsAsNaN = false;
  double scale = 1, zero = 0;
  std::optional<std::int64_t> blank;
};

Layout LayoutOf(fitsfile* file, int storedType, int equivalentType, bool compressed) {
  const double scale = KeyValue<double>(file, TDOUBLE, "BSCALE").value_or(1);
  const double zero = KeyValue<double>(file, TDOUBLE, "BZERO").value_or(0);
  const std::optional<LONGLONG> blank = storedType > 0 ? KeyValue<LONGLONG>(file, TLONGLONG, "BLANK") : std::nullopt;
  Layout layout;
  // Integers that stay integers under BSCALE and BZERO: read scaled by CFITSIO, the blank
  // value scaled with them.
  const auto folded = [&](SampleType type, int datatype) {
    layout.type = type;
    layout.datatype = datatype;
    if (blank) layout.blank = static_cast<std::int64_t>(static_cast<double>(*blank) * scale + zero);
    return layout;
  };
  const auto real = [&](SampleType type, int datatype) {
    layout.type = type;
    layout.datatype = datatype;
    // CFITSIO's test for undefined reals would turn a plain image's infinities into NaN; the
    // undefined pixels of a compressed or an integer image are only known through it.
    layout.nullsAsNaN = compressed || storedType > 0;
    return layout;
  };
  switch (equivalentType) {
    case BYTE_IMG: return folded(SampleType::U8, TBYTE);
    case SBYTE_IMG:
    case SHORT_IMG: return folded(SampleType::I16, TSHORT);
    case USHORT_IMG: return folded(SampleType::U16, TUSHORT);
    case LONG_IMG: return folded(SampleType::I32, TINT);
    case ULONG_IMG:
    case LONGLONG_IMG: return real(SampleType::F64, TDOUBLE);
  }
  // Real values: stored reals, or integers with a scale that makes them reals, which are kept
  // as they are stored when the plane can hold them so.
  if (storedType > 0 && storedType <= LONG_IMG && !compressed) {
    layout.stored = true;
    layout.scale = scale;
    layout.zero = zero;
    if (blank) layout.blank = *blank;
    layout.type = storedType == BYTE_IMG ? SampleType::U8 : storedType == SHORT_IMG ? SampleType::I16 : SampleType::I32;
    layout.datatype = storedType == BYTE_IMG ? TBYTE : storedType == SHORT_IMG ? TSHORT : TINT;
    return layout;
  }
  if (storedType == FLOAT_IMG && scale == 1 && zero == 0) return real(SampleType::F32, TFLOAT);
  return real(SampleType::F64, TDOUBLE);
}

// Every card of the HDU, 80 characters each; of a compressed image, the header of the image it
// holds.
std::string HeaderOf(fitsfile* file) {
  int status = 0, cards = 0;
  char* text = nullptr;
  if (fits_convert_hdr2str(file, 0, nullptr, 0, &text, &cards, &status) != 0) {
    fits_clear_errmsg();
    return {};
  }
  std::string header(text);
  fits_free_memory(text, &status);
  return header;
}

// SamplePlane::Zeroed in huge pages where the kernel gives them: the samples of a large frame
// are written once, and in pages of 4 KiB their page faults cost as much as the reading.
SamplePlane LargePlane(SampleType type, int width, int height, std::string kind) {
  SamplePlane plane = SamplePlane::Zeroed(type, 0, 0, std::move(kind));
  plane.width = width;
  plane.height = height;
  ResizeInHugePages(plane.samples, plane.SampleCount() * static_cast<std::size_t>(SampleBytes(type)));
  return plane;
}

// Reverses the order of `count` rows of `rowBytes` bytes, each pair exchanged through `spare`
// (a row's worth) with memcpy, which moves whole vectors where a loop over the bytes moves one.
void ReverseRows(std::byte* rows, std::size_t rowBytes, int count, std::byte* spare) {
  for (int top = 0, bottom = count - 1; top < bottom; ++top, --bottom) {
    std::byte* upper = rows + static_cast<std::size_t>(top) * rowBytes;
    std::byte* lower = rows + static_cast<std::size_t>(bottom) * rowBytes;
    std::memcpy(spare, upper, rowBytes);
    std::memcpy(upper, lower, rowBytes);
    std::memcpy(lower, spare, rowBytes);
  }
}

// Reads the first plane in blocks of whole rows (whole tiles of a compressed image), each
// block put in its place from the bottom of the plane up and turned there.
int ReadRows(fitsfile* file, const Layout& layout, bool compressed, SamplePlane& plane) {
  int status = 0;
  if (layout.stored) fits_set_bscale(file, 1, 0, &status);
  const std::size_t rowBytes = static_cast<std::size_t>(plane.width) * static_cast<std::size_t>(SampleBytes(plane.type));
  const long tileRows = compressed ? std::max(1L, KeyValue<long>(file, TLONG, "ZTILE2").value_or(1)) : 1;
  std::int64_t blockRows = std::max<std::int64_t>(1, kBlockBytes / static_cast<std::int64_t>(rowBytes));
  blockRows = (blockRows + tileRows - 1) / tileRows * tileRows;
  double nanDouble = std::numeric_limits<double>::quiet_NaN();
  float nanFloat = std::numeric_limits<float>::quiet_NaN();
  void* nulls = nullptr;
  if (layout.nullsAsNaN) nulls = layout.datatype == TFLOAT ? static_cast<void*>(&nanFloat) : static_cast<void*>(&nanDouble);
  std::vector<std::byte> spare(rowBytes);
  std::array<LONGLONG, kMostAxes> first;
  first.fill(1);
  for (int row = 0; row < plane.height && status == 0; row += static_cast<int>(blockRows)) {
    const int count = static_cast<int>(std::min<std::int64_t>(blockRows, plane.height - row));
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
  if (fits_read_key(file, TSTRING, "EXTNAME", name, nullptr, &status) != 0) {
    fits_clear_errmsg();
    return false;
  }
  return ::strcasecmp(name, choice.name.c_str()) == 0;
}

}  // namespace

std::optional<SamplePlane> ReadFits(const std::string& path, const FitsHduChoice& choice, std::string* error) {
  FitsSource source;
  FitsFile file;
  int status = 0;
  if (!source.Open(path, file.Handle(), error)) return std::nullopt;
  int hduCount = 0;
  fits_get_num_hdus(file.Get(), &hduCount, &status);
  for (int hdu = 1; hdu <= hduCount && status == 0; ++hdu) {
    int hduType = 0;
    if (fits_movabs_hdu(file.Get(), hdu, &hduType, &status) != 0) continue;
    if (choice.Given() && !ChosenHdu(file.Get(), hdu, choice)) continue;
    const bool named = choice.Given();
    int axes = 0;
    std::array<LONGLONG, kMostAxes> size{};
    if (hduType != IMAGE_HDU || fits_get_img_dim(file.Get(), &axes, &status) != 0 || axes < 2) {
      if (named) break;
      continue;
    }
    if (fits_get_img_sizell(file.Get(), kMostAxes, size.data(), &status) != 0) break;
    if (size[0] == 0 || size[1] == 0) {
      if (named) break;
      continue;
    }
    if (!ImportSizeFits(size[0], size[1])) {
      *error = "the image of " + std::to_string(size[0]) + " x " + std::to_string(size[1]) + " pixels is too large";
      return std::nullopt;
    }
    if (!source.DecodeTilesApart(file.Handle(), error)) return std::nullopt;
    int storedType = 0, equivalentType = 0;
    fits_get_img_type(file.Get(), &storedType, &status);
    fits_get_img_equivtype(file.Get(), &equivalentType, &status);
    const bool compressed = fits_is_compressed_image(file.Get(), &status) != 0;
    if (status != 0) break;
    const Layout layout = LayoutOf(file.Get(), storedType, equivalentType, compressed);
    SamplePlane plane = LargePlane(layout.type, static_cast<int>(size[0]), static_cast<int>(size[1]), KindOf(equivalentType));
    plane.scale = layout.scale;
    plane.zero = layout.zero;
    plane.blank = layout.blank;
    plane.header = HeaderOf(file.Get());
    plane.rowsFromBottom = true;
    status = ReadRows(file.Get(), layout, compressed, plane);
    if (status != 0) break;
    return plane;
  }
  *error = status != 0 ? "damaged FITS file: " + CfitsioStatusText(status)
          : choice.Given()  ? "the HDU chosen holds no image of two axes"
                            : "the FITS file holds no image of two axes";
  return std::nullopt;
}

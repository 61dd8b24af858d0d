#include "image/png_reader.h"

#include <png.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <sys/stat.h>

#include "image/image_limits.h"
#include "image/luminance.h"
#include "platform/posix_io.h"

// libpng reports a failure by a long jump out of its own frames back to the last setjmp. Each
// function here that calls setjmp holds nothing with a destructor, so that the jump skips no
// clean-up; what it fills (the planes, the row buffers, the reasons) belongs to its caller.

namespace {

constexpr std::size_t kReasonRoom = 256;

// Deflate turns at most 258 bytes into a match of two bits: no compressed rows expand to more
// than 1032 times their size.
constexpr std::uint64_t kMostDeflateExpansion = 1032;

// What libpng's callbacks keep during one read: plain data, reached through libpng's own
// pointers, so that concurrent reads share nothing.
struct ReadState {
  std::FILE* file = nullptr;
  std::uint64_t fileBytes = 0;
  char error[kReasonRoom] = {};
  char firstWarning[kReasonRoom] = {};
};

ReadState& StateOf(png_structp png) { return *static_cast<ReadState*>(png_get_error_ptr(png)); }

void KeepText(char (&room)[kReasonRoom], png_const_charp text) { std::snprintf(room, sizeof room, "%s", text); }

void StopRead(png_structp png, png_const_charp message) {
  KeepText(StateOf(png).error, message);
  png_longjmp(png, 1);
}

void KeepFirstWarning(png_structp png, png_const_charp message) {
  ReadState& state = StateOf(png);
  if (state.firstWarning[0] == '\0') KeepText(state.firstWarning, message);
}

void ReadFromFile(png_structp png, png_bytep data, std::size_t length) {
  std::FILE* file = static_cast<ReadState*>(png_get_io_ptr(png))->file;
  if (std::fread(data, 1, length, file) == length) return;
  png_error(png, std::ferror(file) != 0 ? "the file could not be read" : "the file is cut short");
}

// The rows as libpng hands them over once the transforms below are set.
struct RowLayout {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 8;  // 8 or 16
  int channels = 1;  // grey, grey + alpha, RGB or RGBA
  bool interlaced = false;
  std::size_t rowBytes = 0;
};

enum class HeaderOutcome { Read, TooLarge, TooShort, Failed };

// Reads the chunks up to the image data and sets the transforms through which libvips reads a
// PNG: palettes expanded to RGB, a tRNS chunk to an alpha band, grey of fewer than 8 bits
// scaled to 8, 16-bit samples in the machine's order. A picture the import does not take, or
// whose stored pixels the whole file could not hold even at deflate's greatest compression, is
// refused here, before anything the size of the picture is allocated.
HeaderOutcome ReadHeader(png_structp png, png_infop info, const ReadState* state, RowLayout* layout) {
  if (setjmp(png_jmpbuf(png)) != 0) return HeaderOutcome::Failed;
  png_read_info(png, info);
  int bitDepth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(png, info, &layout->width, &layout->height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
  if (!ImportSizeFits(layout->width, layout->height)) return HeaderOutcome::TooLarge;
  const std::uint64_t storedBits = std::uint64_t{layout->width} * static_cast<std::uint64_t>(bitDepth * png_get_channels(png, info));
  if (layout->height * ((storedBits + 7) / 8) / kMostDeflateExpansion > state->fileBytes) return HeaderOutcome::TooShort;
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(png);
  if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (bitDepth == 16 && std::endian::native == std::endian::little) png_set_swap(png);
  layout->interlaced = interlace != PNG_INTERLACE_NONE;
  if (layout->interlaced) png_set_interlace_handling(png);
  png_read_update_info(png, info);
  layout->bitDepth = png_get_bit_depth(png, info);
  layout->channels = png_get_channels(png, info);
  layout->rowBytes = png_get_rowbytes(png, info);
  return HeaderOutcome::Read;
}

// The plane's sample type for the rows: grey keeps its depth, 8-bit colour becomes rounded
// 8-bit luminance, 16-bit colour luminance as reals.
SampleType PlaneType(const RowLayout& layout) {
  if (layout.channels >= 3 && layout.bitDepth == 16) return SampleType::F64;
  return layout.bitDepth == 16 ? SampleType::U16 : SampleType::U8;
}

// One row of libpng's samples as one row of the plane: the grey band, or the luminance of the
// colour bands; an alpha band is passed over.
template <typename Sample>
void ConvertRow(const RowLayout& layout, const png_byte* from, std::byte* to) {
  const auto* samples = reinterpret_cast<const Sample*>(from);
  const std::size_t step = static_cast<std::size_t>(layout.channels);
  if (layout.channels < 3) {
    auto* out = reinterpret_cast<Sample*>(to);
    for (std::size_t x = 0; x < layout.width; ++x) out[x] = samples[x * step];
    return;
  }
  constexpr bool kEightBit = sizeof(Sample) == 1;
  using Luma = std::conditional_t<kEightBit, std::uint8_t, double>;
  auto* out = reinterpret_cast<Luma*>(to);
  for (std::size_t x = 0; x < layout.width; ++x) {
    out[x] = LuminanceOf<Luma>(samples + x * step);
  }
}

void ConvertRow(const RowLayout& layout, const png_byte* from, std::byte* to) {
  if (layout.bitDepth == 16) {
    ConvertRow<std::uint16_t>(layout, from, to);
  } else {
    ConvertRow<std::uint8_t>(layout, from, to);
  }
}

// Grey without alpha is decoded straight into the plane; every other layout passes through
// rows of libpng's own.
bool DecodesIntoPlane(const RowLayout& layout) { return layout.channels == 1; }

// Reads every row into `rows` (row pointers of layout.rowBytes each) and the chunks after them.
bool ReadAllRows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  return true;
}

// Reads the rows of a picture that is not interlaced one at a time into `row`, each turned into
// its row of the plane at `plane` (`planeRowBytes` apart), then the chunks after them.
bool ReadRowByRow(png_structp png, const RowLayout* layout, png_bytep row, std::byte* plane, std::size_t planeRowBytes) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  for (png_uint_32 y = 0; y < layout->height; ++y) {
    png_read_row(png, row, nullptr);
    ConvertRow(*layout, row, plane + y * planeRowBytes);
  }
  png_read_end(png, nullptr);
  return true;
}

std::vector<png_bytep> RowPointers(png_bytep first, std::size_t rowBytes, png_uint_32 height) {
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = first + y * rowBytes;
  return rows;
}

// Reads the rows of the header's layout into the plane; false when libpng fails.
bool ReadRows(png_structp png, const RowLayout& layout, SamplePlane& plane) {
  const std::size_t planeRowBytes = plane.samples.size() / layout.height;
  auto* planeBytes = reinterpret_cast<png_bytep>(plane.samples.data());
  if (DecodesIntoPlane(layout)) {
    std::vector<png_bytep> rows = RowPointers(planeBytes, planeRowBytes, layout.height);
    return ReadAllRows(png, rows.data());
  }
  if (!layout.interlaced) {
    std::vector<png_byte> row(layout.rowBytes);
    return ReadRowByRow(png, &layout, row.data(), plane.samples.data(), planeRowBytes);
  }
  // Each pass of an interlaced picture fills in pixels of rows all over it: the whole picture
  // is decoded before its rows are turned into the plane's.
  std::vector<png_byte> picture(layout.rowBytes * layout.height);
  std::vector<png_bytep> rows = RowPointers(picture.data(), layout.rowBytes, layout.height);
  if (!ReadAllRows(png, rows.data())) return false;
  for (png_uint_32 y = 0; y < layout.height; ++y) ConvertRow(layout, rows[y], plane.samples.data() + y * planeRowBytes);
  return true;
}

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// libpng's read and info structures, destroyed together.
struct PngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
  explicit PngReader(ReadState* state) {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state, StopRead, KeepFirstWarning);
    if (png != nullptr) info = png_create_info_struct(png);
  }
  ~PngReader() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

// libpng's reason for a failure. A header libpng refuses fails as "Invalid IHDR data" alone;
// the warning before it names the fault.
std::string FailureReason(const ReadState& state) {
  const std::string error = state.error;
  if (error == "Invalid IHDR data" && state.firstWarning[0] != '\0') return state.firstWarning;
  return error.empty() ? "libpng could not decode it and gave no reason" : error;
}

std::string SizeText(const RowLayout& layout) { return std::to_string(layout.width) + " x " + std::to_string(layout.height); }

}  // namespace

bool StartsAsPng(const std::uint8_t* bytes, std::size_t size) {
  return size >= 8 && png_sig_cmp(const_cast<png_bytep>(bytes), 0, 8) == 0;
}

Outcome<SamplePlane> ReadPng(const std::string& path) {
  const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(path.c_str(), "rbe"));
  if (!file) {
    return Failure{"cannot be read: " + ErrnoText(errno)};
  }
  ReadState state;
  state.file = file.get();
  struct stat status {};
  state.fileBytes = ::fstat(::fileno(file.get()), &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
  const PngReader reader(&state);
  if (reader.info == nullptr) {
    return Failure{"cannot be read: out of memory"};
  }
  png_set_read_fn(reader.png, &state, ReadFromFile);
  // Sides up to PNG's own limit reach the import's rule on sizes below, which gives the reason
  // in the program's words.
  png_set_user_limits(reader.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  // Only the chunks that make the pixels are decoded: text, colour profiles and the like are
  // passed over (their CRCs still checked), as the grey plane has no use for them.
  png_set_keep_unknown_chunks(reader.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);

  RowLayout layout;
  switch (ReadHeader(reader.png, reader.info, &state, &layout)) {
    case HeaderOutcome::Failed: return Failure{"cannot be read: " + FailureReason(state)};
    case HeaderOutcome::TooLarge: return Failure{"the image of " + SizeText(layout) + " pixels is too large"};
    case HeaderOutcome::TooShort:
      return Failure{"cannot be read: the file is too short to hold an image of " + SizeText(layout) + " pixels"};
    case HeaderOutcome::Read: break;
  }
  const bool colour = layout.channels >= 3;
  SamplePlane plane = SamplePlane::Zeroed(PlaneType(layout), static_cast<int>(layout.width), static_cast<int>(layout.height),
                                          std::string(layout.bitDepth == 16 ? "16-bit" : "8-bit") + (colour ? " colour" : " grey"));
  if (!ReadRows(reader.png, layout, plane)) {
    return Failure{"cannot be read: " + FailureReason(state)};
  }
  return plane;
}

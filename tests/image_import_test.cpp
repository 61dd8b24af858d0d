/*
 * Checks image import end to end: synthetic pictures are written to disk, partly through other
 * projects' encoders, read back with ReadGreyImage and placed with FitToStore. The expected grey
 * picture and the expected store are worked out here in plain real arithmetic, without calling the
 * importer, and FirstDifference names the first pixel that disagrees. The large table test needs
 * MakeFiles to have run in the scratch directory, and that in turn needs the outside tools, so it
 * is skipped without them. Further tests cover row order, placement messages, refusals with their
 * reasons, names ending in brackets, and the search for a file by its bare name.
 */
#include "image/image_import.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "image/image_store.h"
#include "image/store_fit.h"
#include "tests/support/image_files.h"
#include "tests/support/scratch_directory.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// --- The expected pictures, computed here from the rules alone ---

std::uint8_t RoundedLevel(double x) {
  // Written as a negated comparison so that NaN also ends here: a comparison with NaN is false,
  // and casting NaN to an integer would be undefined.
  if (!(x > 0)) return 0;
  // Halves round up, so 127.5 gives 128. The cap at 255 comes before the cast, which also brings
  // plus infinity into range.
  return static_cast<std::uint8_t>(std::min(255.0, std::floor(x + 0.5)));
}

// The linear mapping of LO..HI to 0..255 of every sample; when some are NaN (undefined), they
// alone are 0 and LO..HI goes to 1..255.
GreyImage Linear(const SamplePicture& picture, double low, double high) {
  // A single NaN switches the whole picture to the 1..255 scale. Infinities do not count as
  // undefined; they are clipped to an end of the scale like other samples outside LO..HI.
  const bool undefined = std::any_of(picture.samples.begin(), picture.samples.end(), [](double v) { return std::isnan(v); });
  GreyImage grey{picture.width, picture.height, {}};
  for (double v : picture.samples) {
    if (!undefined) {
      // An empty range is answered with 0 to avoid dividing by zero. LO above HI needs no case of
      // its own: with 50 and -50 both differences change sign, so 50 gives 0 and -50 gives 255.
      grey.pixels.push_back(low == high ? 0 : RoundedLevel(255.0 * (v - low) / (high - low)));
      continue;
    }
    // LO lands on 1 and HI on 1 + 254 = 255. A range of no width puts each defined sample on 1,
    // still apart from the undefined ones.
    const double level = low == high ? 1 : 1 + 254.0 * (v - low) / (high - low);
    // The lower bound of 1 keeps samples below LO, minus infinity among them, from rounding to 0
    // and passing for undefined pixels.
    grey.pixels.push_back(std::isnan(v) ? 0 : std::max<std::uint8_t>(1, RoundedLevel(level)));
  }
  return grey;
}

// Drops NaN and both infinities. The range must come from real values, and NaN would also break
// the ordering that the sort and the min/max search rely on.
std::vector<double> Finite(const SamplePicture& picture) {
  std::vector<double> finite;
  std::copy_if(picture.samples.begin(), picture.samples.end(), std::back_inserter(finite), [](double v) { return std::isfinite(v); });
  return finite;
}

// Needs at least one finite sample, because the iterators are dereferenced without a check for an
// empty list.
GreyImage MinMax(const SamplePicture& picture) {
  const std::vector<double> finite = Finite(picture);
  const auto [low, high] = std::minmax_element(finite.begin(), finite.end());
  return Linear(picture, *low, *high);
}

// The percentile as numpy's default gives it: linear between the ranks around p / 100 (n - 1).
double Percentile(std::vector<double> values, double p) {
  // Sorting works on the by-value parameter, so the caller's samples keep their order. The list
  // must not be empty.
  std::sort(values.begin(), values.end());
  // The rank is usually fractional. The 848 finite samples of kReals at 10 percent give 0.1 * 847
  // = 84.7, so the result lies 0.7 of the way from values[84] to values[85].
  const double rank = p / 100 * static_cast<double>(values.size() - 1);
  const std::size_t below = static_cast<std::size_t>(rank);
  // At 100 percent, or with a single value, there is no upper neighbour to interpolate towards.
  if (below + 1 >= values.size()) return values.back();
  return values[below] + (values[below + 1] - values[below]) * (rank - static_cast<double>(below));
}

// The two percentiles become LO and HI, so samples beyond them clip to the ends of the scale
// instead of stretching it.
GreyImage Stretch(const SamplePicture& picture, double p1, double p2) {
  return Linear(picture, Percentile(Finite(picture), p1), Percentile(Finite(picture), p2));
}

// For pictures whose samples are already whole numbers in 0..255; nothing is scaled or clipped
// before the cast.
GreyImage AsLevels(const SamplePicture& picture) {
  GreyImage grey{picture.width, picture.height, {}};
  for (double v : picture.samples) grey.pixels.push_back(static_cast<std::uint8_t>(v));
  return grey;
}

// The picture as a FITS file holds it (first row at the bottom of the view) seen from the top.
SamplePicture UpsideDown(const SamplePicture& picture) {
  // Row y is taken from row height - 1 - y and the columns stay put, so applying it twice gives
  // the first picture back.
  return MakePicture(picture.width, picture.height, [&](int x, int y) { return picture.At(x, picture.height - 1 - y); });
}

// The weights add up to 1, so equal bands keep their level: (7, 7, 7) gives 7. Pure red gives
// 0.299 * 255 = 76.245, hence 76.
std::uint8_t Luminance(int r, int g, int b) { return RoundedLevel(0.299 * r + 0.587 * g + 0.114 * b); }

// What a decoder of another project made of a file, as levels: its grey, or its colour's
// luminance.
GreyImage DecodedBy(const std::string& netpbmFile) {
  const std::optional<Netpbm> decoded = ReadNetpbm(netpbmFile);
  EXPECT_TRUE(decoded.has_value()) << netpbmFile;
  // The expectation above records the failure but does not stop the function, so an empty picture
  // is returned, and the later comparison then reports a difference in size.
  if (!decoded) return {};
  GreyImage grey{decoded->width, decoded->height, {}};
  // Samples are interleaved, so one step of `bands` moves to the next pixel.
  for (std::size_t i = 0; i < decoded->samples.size(); i += decoded->bands) {
    const int* s = &decoded->samples[i];
    grey.pixels.push_back(decoded->bands == 3 ? Luminance(s[0], s[1], s[2]) : static_cast<std::uint8_t>(s[0]));
  }
  return grey;
}

// Pixels are stored row after row. There is no bounds check, so callers must stay inside the
// picture.
std::uint8_t LevelAt(const GreyImage& grey, int x, int y) { return grey.pixels[static_cast<std::size_t>(y) * grey.width + x]; }

// The store for a window of the picture whose top-left pixel is (left, top), 0-based.
GreyImage StoreWindow(const GreyImage& grey, int left, int top) {
  // `left` and `top` may be negative or run past the picture, and store pixels with nothing
  // beneath them become 0. With left = 599 on a picture 1100 wide, store column 500 shows the last
  // column, 1099, and columns 501 to 511 are 0.
  GreyImage store{kImageColumns, kImageRows, {}};
  for (int y = 0; y < kImageRows; ++y)
    for (int x = 0; x < kImageColumns; ++x) {
      const int px = left + x, py = top + y;
      const bool inside = px >= 0 && px < grey.width && py >= 0 && py < grey.height;
      store.pixels.push_back(inside ? LevelAt(grey, px, py) : 0);
    }
  return store;
}

// The store of a picture averaged down to w x h cells: each cell the mean of the picture over
// its rectangle, pixels weighted by the area of them that it covers.
GreyImage StoreAveraged(const GreyImage& grey, int w, int h) {
  // The cell sides stay fractional: 1100 / 512 is 2.1484375, so neighbouring cells share the
  // pixels that their common edge cuts through.
  const double cellWidth = static_cast<double>(grey.width) / w, cellHeight = static_cast<double>(grey.height) / h;
  GreyImage store{kImageColumns, kImageRows, std::vector<std::uint8_t>(kImageColumns * kImageRows)};
  for (int cy = 0; cy < h; ++cy)
    for (int cx = 0; cx < w; ++cx) {
      const double x0 = cx * cellWidth, x1 = (cx + 1) * cellWidth, y0 = cy * cellHeight, y1 = (cy + 1) * cellHeight;
      double sum = 0;
      // The loops start at the pixel that holds the cell's edge. The test against the picture's
      // size guards the last cell, whose far edge may be rounded to just past the end.
      for (int y = static_cast<int>(y0); y < grey.height && y < y1; ++y)
        for (int x = static_cast<int>(x0); x < grey.width && x < x1; ++x) {
          // The overlap in x times the overlap in y. For cell 0 of a side of 2.148, pixels 0 and 1
          // count in full along that axis and pixel 2 with a weight of about 0.148.
          const double covered = (std::min<double>(x1, x + 1) - std::max<double>(x0, x)) * (std::min<double>(y1, y + 1) - std::max<double>(y0, y));
          sum += covered * LevelAt(grey, x, y);
        }
      // The averaged picture sits in the store's top-left corner. Cells outside w x h keep the 0
      // they were created with, such as the rows below the 479th for the large picture.
      store.pixels[cy * kImageColumns + cx] = RoundedLevel(sum / (cellWidth * cellHeight));
    }
  return store;
}

// Where the store's first difference from the expected picture lies, or "" when there is none.
std::string FirstDifference(const GreyImage& actual, const GreyImage& expected) {
  // Sizes are compared first, since the loops below index both pictures with the actual one's
  // dimensions.
  if (actual.width != expected.width || actual.height != expected.height)
    return "size " + std::to_string(actual.width) + " x " + std::to_string(actual.height) + ", expected " +
           std::to_string(expected.width) + " x " + std::to_string(expected.height);
  // The position is reported 1-based, the way crop positions are given, while the loops count from
  // 0.
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x)
      if (LevelAt(actual, x, y) != LevelAt(expected, x, y))
        return "pixel (" + std::to_string(x + 1) + "," + std::to_string(y + 1) + ") is " + std::to_string(LevelAt(actual, x, y)) +
               ", expected " + std::to_string(LevelAt(expected, x, y));
  return "";
}

// --- The pictures of the files ---

// Asymmetric in both directions, of odd sizes, with values across the whole range.
const SamplePicture kLevels8 = MakePicture(37, 23, [](int x, int y) { return (x * 7 + y * 11 + x * y) % 256; });
// The products exceed 65535 and wrap, so neighbouring samples can differ widely and swapped bytes
// or rows would show.
const SamplePicture kLevels16 = MakePicture(37, 23, [](int x, int y) { return (x * 1777 + y * 911 + x * y * 13) % 65536; });
// The same pattern moved down by 32768, so half of the signed range is exercised. Pixel (0, 0) is
// exactly -32768, which matters for the BLANK case further on.
const SamplePicture kSigned16 = MakePicture(37, 23, [](int x, int y) { return (x * 1777 + y * 911 + x * y * 13) % 65536 - 32768; });
// Reals with NaN and both infinities among them.
const SamplePicture kReals = MakePicture(37, 23, [](int x, int y) {
  // The NaN brings in the 1..255 scale of Linear. The infinities check that the range ignores them
  // and that they still clip to its ends.
  if (x == 3 && y == 4) return kNaN;
  if (x == 5 && y == 6) return kInfinity;
  if (x == 7 && y == 20) return -kInfinity;
  // Each value is a multiple of 0.25 between -100.25 and 1025.75, so storing it as a 32-bit float
  // loses nothing and the expectation computed in doubles stays exact.
  return (x * 31 + y * y * 7) * 0.25 - 100.25;  // exact in 32 bits
});
// Larger than the store: scaled down by 1100 / 512, or cropped.
const SamplePicture kLarge = MakePicture(1100, 1030, [](int x, int y) { return (x / 3 + y / 5 + (x * y) % 7 * 9) % 256; });
// Exactly twice the store.
const SamplePicture kTwice = MakePicture(1024, 1020, [](int x, int y) { return (x * 3 + y * 5) % 251; });

// Six colours in blocks, few enough for a palette.
std::vector<std::uint8_t> FewColours(int width, int height) {
  // The colours change every 4 columns and every 3 rows. The index (x / 4 + y / 3) % 6 runs
  // through all six, which makes diagonal bands.
  const std::uint8_t colours[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {250, 250, 10}, {7, 7, 7}, {120, 60, 200}};
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) rgb.insert(rgb.end(), colours[(x / 4 + y / 3) % 6], colours[(x / 4 + y / 3) % 6] + 3);
  return rgb;
}

// Over 37 x 23 pixels the red byte differs in each column and the green byte in each row, so all
// 851 colours are distinct, too many for a 256-entry palette.
std::vector<std::uint8_t> ManyColours(int width, int height) {
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rgb.insert(rgb.end(), {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 11), static_cast<std::uint8_t>(x * y)});
  return rgb;
}

// `rgb` must hold three bytes a pixel, width * height pixels in all.
GreyImage LuminanceOf(int width, int height, const std::vector<std::uint8_t>& rgb) {
  GreyImage grey{width, height, {}};
  for (std::size_t i = 0; i < rgb.size(); i += 3) grey.pixels.push_back(Luminance(rgb[i], rgb[i + 1], rgb[i + 2]));
  return grey;
}

class ImageImportTest : public ScratchDirectoryTest {
 protected:
  // Each tool is needed by MakeFiles, so a single one missing must skip the test instead of
  // failing it.
  static bool HaveTools() {
    return CommandSucceeds("convert -version") && CommandSucceeds("command -v opj_compress") && CommandSucceeds("command -v gzip") &&
           PythonWithAstropy();
  }

  // Writes the pictures and lets the other projects' encoders make the files of the table.
  static void MakeFiles() {
    // Returns void because the ASSERT macros leave the function with a plain return. The caller
    // therefore has to check for a fatal failure itself.
    WritePgm("levels8.pgm", kLevels8, 255);
    WritePgm("levels16.pgm", kLevels16, 65535);
    WritePgm("large.pgm", kLarge, 255);
    WritePgm("twice.pgm", kTwice, 255);
    WritePpm("few.ppm", 37, 23, FewColours(37, 23));
    WritePpm("many.ppm", 37, 23, ManyColours(37, 23));
    // The Python script reads these files as little-endian 64-bit reals and reshapes them to (23,
    // 37), height first, before converting to the type under test.
    WriteRawSamples("signed16.raw", kSigned16);
    WriteRawSamples("levels16.raw", kLevels16);
    WriteRawSamples("reals.raw", kReals);
    // Dereferenced without a check: HaveTools must have confirmed that there is such a Python.
    const std::string python = *PythonWithAstropy();
    const std::string fits =
        python + " -c \"import numpy as np; from astropy.io import fits; "
                 "load = lambda name, kind: np.fromfile(name, '<f8').reshape(23, 37).astype(kind); "
                 "fits.PrimaryHDU(load('signed16.raw', np.int16)).writeto('signed16.fits'); "
                 "fits.PrimaryHDU(load('levels16.raw', np.uint16)).writeto('unsigned16.fits'); "
                 "fits.PrimaryHDU(load('reals.raw', np.float32)).writeto('reals.fits'); "
                 "fits.HDUList([fits.PrimaryHDU(), fits.CompImageHDU(load('signed16.raw', np.int16))]).writeto('tiled.fits'); "
                 "blank = fits.PrimaryHDU(load('signed16.raw', np.int16)); blank.data[2, 2] = -32768; "
                 "blank.header['BLANK'] = -32768; blank.writeto('blank.fits')\"";
    ASSERT_TRUE(CommandSucceeds(fits));
    // The commands run in this order because some use the output of earlier ones: grey.jpg is made
    // before it is decoded, levels8.png before converted.pgm. The -k of gzip keeps tiled.fits,
    // which has a case of its own.
    for (const std::string command : {
             "opj_compress -n 3 -i levels8.pgm -o levels8.jp2", "opj_compress -n 3 -i levels16.pgm -o levels16.j2k",
             "convert levels8.pgm levels8.tif", "convert levels16.pgm -depth 16 levels16.tif",
             "convert levels8.pgm levels8.png", "convert levels16.pgm -depth 16 levels16.png",
             "convert few.ppm png8:palette.png", "convert many.ppm -type TrueColor rgb.png",
             "convert levels8.pgm -quality 90 grey.jpg", "convert grey.jpg grey_decoded.pgm",
             "convert many.ppm -quality 90 colour.jpg", "convert colour.jpg colour_decoded.ppm",
             "convert levels8.png converted.pgm", "convert many.ppm -define webp:lossless=true rgb.webp",
             "convert large.pgm large.png", "convert twice.pgm twice.tif", "gzip -k tiled.fits"})
      ASSERT_TRUE(CommandSucceeds(command)) << command;
  }
};

TEST_F(ImageImportTest, FilesOfOtherEncodersGiveTheStoreTheRulesGive) {
  if (!HaveTools()) GTEST_SKIP() << "needs ImageMagick, openjpeg's opj_compress, gzip and astropy (scripts/install-deps.sh)";
  // A fatal failure inside MakeFiles returns from that function alone; this wrapper stops the test
  // as well, before it reads files that were not made.
  ASSERT_NO_FATAL_FAILURE(MakeFiles());
  // The file is really a palette PNG: colour type 3.
  const std::vector<std::uint8_t> palettePng = ReadFileBytes("palette.png");
  // Byte 25 follows the 8-byte signature, the chunk's length and type (8), width and height (8)
  // and the bit depth (1).
  ASSERT_GT(palettePng.size(), 25u);
  ASSERT_EQ(palettePng[25], 3);

  using Placement = StorePlacement::Kind;
  const GreyMapping minMax{};
  const StorePlacement fit{};
  // The expectations are functions, so each is computed when its case runs and DecodedBy can read
  // files made by then. The default `store` suits a picture no larger than the store: top-left
  // corner, 0 elsewhere.
  struct Case {
    int line;
    std::string file;
    GreyMapping mapping;
    StorePlacement placement;
    std::function<GreyImage()> picture;  // the full-resolution picture expected
    std::function<GreyImage(const GreyImage&)> store = [](const GreyImage& grey) { return StoreWindow(grey, 0, 0); };
  };
  // Placements are 1-based and StoreWindow is 0-based, hence 599 for 600. Centring on (1000, 100)
  // starts at column 743 and row -156, so the store's first 156 rows are 0. In the last case row 3
  // from the bottom of 23 is row 20 from the top; it must land on store row 509, so the window
  // starts at 20 - 509 = -489.
  const Case cases[] = {
      // FITS: the first row is at the bottom; min/max of the finite samples
      {__LINE__, "signed16.fits", minMax, fit, [] { return MinMax(UpsideDown(kSigned16)); }},
      {__LINE__, "unsigned16.fits", minMax, fit, [] { return MinMax(UpsideDown(kLevels16)); }},  // BZERO 32768
      {__LINE__, "reals.fits", minMax, fit, [] { return MinMax(UpsideDown(kReals)); }},         // NaN 0, the rest 1..255
      {__LINE__, "tiled.fits", minMax, fit, [] { return MinMax(UpsideDown(kSigned16)); }},      // compressed, first extension
      {__LINE__, "tiled.fits.gz", minMax, fit, [] { return MinMax(UpsideDown(kSigned16)); }},   // and the file gzipped
      {__LINE__, "blank.fits", minMax, fit, [] {  // BLANK pixels are undefined: 0, the rest 1..255
         // Two pixels are undefined, not one: (2, 2), which the script overwrote, and (0, 0),
         // whose own value is already -32768. NaN in the expected picture stands for both and
         // keeps them out of the minimum.
         return MinMax(UpsideDown(MakePicture(37, 23, [](int x, int y) {
           return (x == 2 && y == 2) || kSigned16.At(x, y) == -32768 ? kNaN : kSigned16.At(x, y);
         })));
       }},
      // JPEG 2000: 8-bit grey stays as it is, 16-bit is mapped
      {__LINE__, "levels8.jp2", minMax, fit, [] { return AsLevels(kLevels8); }},
      {__LINE__, "levels16.j2k", minMax, fit, [] { return MinMax(kLevels16); }},
      {__LINE__, "levels8.tif", minMax, fit, [] { return AsLevels(kLevels8); }},
      {__LINE__, "levels16.tif", minMax, fit, [] { return MinMax(kLevels16); }},
      {__LINE__, "levels8.png", minMax, fit, [] { return AsLevels(kLevels8); }},
      {__LINE__, "levels16.png", minMax, fit, [] { return MinMax(kLevels16); }},
      {__LINE__, "palette.png", minMax, fit, [] { return LuminanceOf(37, 23, FewColours(37, 23)); }},
      {__LINE__, "rgb.png", minMax, fit, [] { return LuminanceOf(37, 23, ManyColours(37, 23)); }},
      {__LINE__, "rgb.webp", minMax, fit, [] { return LuminanceOf(37, 23, ManyColours(37, 23)); }},
      {__LINE__, "converted.pgm", minMax, fit, [] { return AsLevels(kLevels8); }},
      // JPEG loses detail: the same file as ImageMagick's decoder reads it
      {__LINE__, "grey.jpg", minMax, fit, [] { return DecodedBy("grey_decoded.pgm"); }},
      {__LINE__, "colour.jpg", minMax, fit, [] { return DecodedBy("colour_decoded.ppm"); }},
      // Levels and stretch
      {__LINE__, "signed16.fits", {GreyMapping::Kind::Levels, -20000, 20000}, fit, [] { return Linear(UpsideDown(kSigned16), -20000, 20000); }},
      {__LINE__, "reals.fits", {GreyMapping::Kind::Levels, 50, -50}, fit, [] { return Linear(UpsideDown(kReals), 50, -50); }},  // inverted
      {__LINE__, "reals.fits", {GreyMapping::Kind::Levels, 7, 7}, fit, [] { return Linear(UpsideDown(kReals), 7, 7); }},  // all 1, NaN 0
      {__LINE__, "levels16.tif", {GreyMapping::Kind::Stretch, 2, 98}, fit, [] { return Stretch(kLevels16, 2, 98); }},
      {__LINE__, "reals.fits", {GreyMapping::Kind::Stretch, 10, 90.5}, fit, [] { return Stretch(UpsideDown(kReals), 10, 90.5); }},
      {__LINE__, "signed16.fits", {GreyMapping::Kind::Stretch, 0.5, 99.7}, fit, [] { return Stretch(UpsideDown(kSigned16), 0.5, 99.7); }},
      {__LINE__, "levels8.png", {GreyMapping::Kind::Levels, 100, 200}, fit, [] { return Linear(kLevels8, 100, 200); }},  // asked for: 8-bit too
      // Size: scaled down, cropped, centred
      {__LINE__, "large.png", minMax, fit, [] { return AsLevels(kLarge); }, [](const GreyImage& g) { return StoreAveraged(g, 512, 479); }},
      {__LINE__, "twice.tif", minMax, fit, [] { return AsLevels(kTwice); }, [](const GreyImage& g) { return StoreAveraged(g, 512, 510); }},
      {__LINE__, "large.png", minMax, {Placement::Crop, 600, 520}, [] { return AsLevels(kLarge); },
       [](const GreyImage& g) { return StoreWindow(g, 599, 519); }},  // runs past the right edge
      {__LINE__, "large.png", minMax, {Placement::Crop, 1, 1}, [] { return AsLevels(kLarge); },
       [](const GreyImage& g) { return StoreWindow(g, 0, 0); }},
      {__LINE__, "large.png", minMax, {Placement::Center, 1000, 100}, [] { return AsLevels(kLarge); },
       [](const GreyImage& g) { return StoreWindow(g, 999 - 256, 99 - 255); }},  // runs past the top
      {__LINE__, "signed16.fits", minMax, {Placement::Crop, 5, 3}, [] { return MinMax(UpsideDown(kSigned16)); },
       // FITS pixel (5, 3), row 3 from the bottom, is the window's bottom-left pixel: a small
       // picture's rows above it lie in the store's last rows
       [](const GreyImage& g) { return StoreWindow(g, 4, g.height - 3 - (kImageRows - 1)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.file);
    const Outcome<ImportedImage> outcome = ReadGreyImage(c.file, c.mapping);
    ASSERT_TRUE(static_cast<bool>(outcome)) << outcome.reason();
    const GreyImage expected = c.picture();
    // The grey picture is checked before it is fitted, so a failure tells whether reading and
    // mapping or the placement went wrong.
    EXPECT_EQ(FirstDifference(outcome->grey, expected), "");
    const Outcome<StoreImage> fitted = FitToStore(outcome->grey, c.placement);
    ASSERT_TRUE(static_cast<bool>(fitted)) << fitted.reason();
    EXPECT_EQ(FirstDifference(fitted->grey, c.store(expected)), "");
  }
}

TEST_F(ImageImportTest, AFitsFileIsShownWithItsFirstRowAtTheBottom) {
  if (!PythonWithAstropy()) GTEST_SKIP() << "needs astropy (python3-astropy, scripts/install-deps.sh)";
  // One bright pixel at the file's first pixel (column 1 of row 1) of a 3 x 2 image.
  ASSERT_TRUE(CommandSucceeds(*PythonWithAstropy() +
                              " -c \"import numpy as np; from astropy.io import fits; "
                              "fits.PrimaryHDU(np.array([[9, 0, 0], [0, 0, 1]], dtype=np.int16)).writeto('corner.fits')\""));
  const Outcome<ImportedImage> outcome = ReadGreyImage("corner.fits", {});
  ASSERT_TRUE(static_cast<bool>(outcome)) << outcome.reason();
  // The range is 0..9, so the 1 becomes 255 / 9 = 28.3, hence 28, and the 9 becomes 255. The
  // file's second row comes out first.
  EXPECT_EQ(outcome->grey.pixels, (std::vector<std::uint8_t>{0, 0, 28, 255, 0, 0}));
  EXPECT_EQ(outcome->description, "3 x 2 16-bit, levels 0..9 (finite min/max)");
}

TEST_F(ImageImportTest, TheFactorOfAScaleAndTheWindowOfACropAreSaid) {
  // Four times the store's width: 2048 / 512 = 4 sets the factor for both directions, and 100 / 4
  // gives 25 rows.
  const GreyImage wide{2048, 100, std::vector<std::uint8_t>(2048 * 100, 7)};
  const Outcome<StoreImage> scaled = FitToStore(wide, {});
  ASSERT_TRUE(static_cast<bool>(scaled));
  EXPECT_EQ(scaled->placement, "scaled down by 4.00 to 512 x 25");
  // The picture's last pixel is still a valid corner, though just that one pixel of the window
  // lies inside the picture.
  const Outcome<StoreImage> cropped = FitToStore(wide, {StorePlacement::Kind::Crop, 2048, 100});
  ASSERT_TRUE(static_cast<bool>(cropped));
  EXPECT_EQ(cropped->placement, "cropped at 2048,100");
  struct Case {
    int line;
    StorePlacement placement;
  };
  // One past the width, zero, one past the height, and negative: the first values beyond each edge
  // of a 1-based position, then both coordinates below it.
  const Case outside[] = {
      {__LINE__, {StorePlacement::Kind::Crop, 2049, 1}},
      {__LINE__, {StorePlacement::Kind::Crop, 0, 1}},
      {__LINE__, {StorePlacement::Kind::Center, 5, 101}},
      {__LINE__, {StorePlacement::Kind::Center, -3, -3}},
  };
  for (const Case& c : outside) {
    SCOPED_TRACE(c.line);
    const Outcome<StoreImage> outcome = FitToStore(wide, c.placement);
    EXPECT_FALSE(static_cast<bool>(outcome));
    EXPECT_NE(outcome.reason().find("outside the image"), std::string::npos) << outcome.reason();
  }
}

// A PNG of one grey row whose header claims `height` rows.
std::vector<std::uint8_t> PngClaimingHeight(std::uint32_t height) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // PNG stores numbers with the highest byte first: 2000000000 goes out as 77 35 94 00 in
  // hexadecimal.
  const auto put32 = [&](std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(value >> shift));
  };
  const auto chunk = [&](const char* type, std::vector<std::uint8_t> data) {
    // The length counts the data alone, so it must be written before the type is put in front of
    // them.
    put32(static_cast<std::uint32_t>(data.size()));
    // The checksum covers type and data together, so the two are joined first. `data` is a copy,
    // and the caller's bytes stay as they are.
    data.insert(data.begin(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32(static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size()))));
  };
  // Width 1, the claimed height, 8 bits, colour type 0 (grey), then the compression, filter and
  // interlace methods, all 0. With correct checksums the header is well formed, and the height is
  // what there is to object to.
  chunk("IHDR", {0, 0, 0, 1, static_cast<std::uint8_t>(height >> 24), static_cast<std::uint8_t>(height >> 16),
                 static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height), 8, 0, 0, 0, 0});
  // A row starts with its filter byte, here 0 for none, followed by the single pixel.
  const std::uint8_t row[] = {0, 128};
  std::vector<std::uint8_t> packed(compressBound(sizeof row));
  // `packedSize` goes in as the buffer's capacity and comes back as the compressed length, to
  // which the buffer is then trimmed.
  uLongf packedSize = packed.size();
  compress(packed.data(), &packedSize, row, sizeof row);
  packed.resize(packedSize);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return png;
}

TEST_F(ImageImportTest, FilesThatHoldNoImageAreRefusedWithTheirNameAndTheReason) {
  WritePgm("good.pgm", kLevels8, 255);
  // Noise, so that the compressed rows are long and half of the file ends within them.
  WritePgm("noise.pgm", MakePicture(300, 200, [](int x, int y) { return (x * 7919 + y * 104729 + x * y * 31) % 251; }), 255);
  ASSERT_TRUE(CommandSucceeds("convert noise.pgm noise.png && convert noise.pgm noise.jpg"));
  for (const std::string name : {"noise.png", "noise.jpg"}) {
    const std::vector<std::uint8_t> whole = ReadFileBytes(name);
    // Dropping the five letters of "noise" leaves the extension, which gives cut.png and cut.jpg.
    WriteFileBytes("cut" + name.substr(5), std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)));
  }
  WriteFileBytes("empty.fits", {});
  WriteFileBytes("empty.png", {});
  WriteFileBytes("text.fits", {'h', 'e', 'l', 'l', 'o', '\n'});
  WriteFileBytes("text.png", {'h', 'e', 'l', 'l', 'o', '\n'});
  // One 2880-byte FITS block holding a valid first card, with the T in column 30, and blanks after
  // it.
  std::string header(2880, ' ');
  header.replace(0, 30, "SIMPLE  =                    T");
  WriteFileBytes("cut.fits", std::vector<std::uint8_t>(header.begin(), header.end()));  // a header with no END
  std::filesystem::create_directory("folder.fits");
  WriteFileBytes("w1h2e9.png", PngClaimingHeight(2000000000));
  struct Case {
    int line;
    std::string file;
    std::string reason;
  };
  const Case cases[] = {
      {__LINE__, "cut.png", "cannot be read"},
      {__LINE__, "cut.jpg", "cannot be read"},
      {__LINE__, "w1h2e9.png", "the image of 1 x 2000000000 pixels is too large"},
      {__LINE__, "empty.fits", "an empty file"},
      {__LINE__, "empty.png", "an empty file"},
      {__LINE__, "text.fits", "not a readable FITS file"},
      {__LINE__, "text.png", "not an image of a kind the import reads"},
      {__LINE__, "cut.fits", "not a readable FITS file"},
      {__LINE__, "folder.fits", "is a directory"},
      {__LINE__, "missing.png", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Outcome<ImportedImage> outcome = ReadGreyImage(c.file, {});
    EXPECT_FALSE(static_cast<bool>(outcome));
    // Searching backwards from position 0 tests for a prefix, so a reason may go on with details
    // from a library without failing the case.
    EXPECT_EQ(outcome.reason().rfind(c.file + ": " + c.reason, 0), 0u) << outcome.reason();
  }
  // The file itself is a sound picture, so the refusal has to come from the mapping, whose lower
  // percentile is above the upper.
  const Outcome<ImportedImage> badMapping = ReadGreyImage("good.pgm", {GreyMapping::Kind::Stretch, 60, 40});
  EXPECT_EQ(badMapping.reason().rfind("good.pgm: the percentiles", 0), 0u) << badMapping.reason();
}

TEST_F(ImageImportTest, ANameEndingInBracketsIsReadAsItIsWritten) {
  // libvips would read "x.pgm[page=1]" as the file x.pgm with an option.
  const SamplePicture dark = MakePicture(3, 2, [](int, int) { return 10; });
  const SamplePicture bright = MakePicture(3, 2, [](int, int) { return 200; });
  // The two files differ in brightness, so the levels read tell which one was opened: 200 for the
  // bracketed name, 10 for x.pgm.
  for (const std::string name : {"x.pgm[page=1]", "x.pgm[]"}) {
    SCOPED_TRACE(name);
    // Written anew in each round, because the round before ended by removing it.
    WritePgm("x.pgm", dark, 255);
    WritePgm(name, bright, 255);
    const Outcome<ImportedImage> outcome = ReadGreyImage(name, {});
    ASSERT_TRUE(static_cast<bool>(outcome)) << outcome.reason();
    EXPECT_EQ(outcome->grey.pixels, std::vector<std::uint8_t>(6, 200));
    // With the plain file gone, a second read shows that the bracketed name does not depend on it.
    std::filesystem::remove("x.pgm");
    const Outcome<ImportedImage> alone = ReadGreyImage(name, {});
    EXPECT_TRUE(static_cast<bool>(alone)) << "without x.pgm beside it: " << alone.reason();
  }
}

TEST_F(ImageImportTest, TheFileANameStandsForIsFoundAsTheNCommandFindsIt) {
  std::filesystem::create_directory("data");
  // One byte is enough: the search is expected to go by name, and these files hold no picture.
  const auto make = [](const std::string& name) { WriteFileBytes("data/" + name, {1}); };
  struct Case {
    int line;
    std::vector<std::string> files;
    std::string asked;
    std::optional<std::string> found;
  };
  // The first two cases fix the order .vls, then .PCX, then the other kinds, with upper and lower
  // case matching each other. A kind outside the list, such as .bmp, is not found, and the
  // asterisk in the last case is not a pattern.
  const Case cases[] = {
      {__LINE__, {"sun.png", "SUN.PCX", "sun.vls"}, "SUN", "data/sun.vls"},
      {__LINE__, {"sun.png", "SUN.PCX"}, "sun", "data/SUN.PCX"},
      {__LINE__, {"sun.png", "sun.FITS", "sun.jp2"}, "sun", "data/sun.FITS"},  // .fits before .jp2 and .png
      {__LINE__, {"Sun.tiff", "sun.tif"}, "sun", "data/sun.tif"},              // .tif before .tiff
      {__LINE__, {"SUN.png", "sun.png"}, "sun", "data/sun.png"},               // the exact spelling wins
      {__LINE__, {"SUN.png", "Sun.png"}, "sun", "data/SUN.png"},               // else the first in byte order
      {__LINE__, {"sun.fits.gz"}, "sun", "data/sun.fits.gz"},
      {__LINE__, {"sun.bmp", "sun"}, "sun", "data/sun"},                         // an existing file is taken as it is
      {__LINE__, {"sun.bmp"}, "sun", std::nullopt},
      {__LINE__, {"sun.png"}, "sun.png", "data/sun.png"},
      {__LINE__, {"sun.png"}, "s*", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case starts from an empty directory; a file left from an earlier one could match first.
    // Names that differ in case alone must be separate files here, so the file system has to tell
    // them apart.
    std::filesystem::remove_all("data");
    std::filesystem::create_directory("data");
    for (const std::string& file : c.files) make(file);
    EXPECT_EQ(FindImageFile("data", c.asked), c.found);
  }
}

}  // namespace

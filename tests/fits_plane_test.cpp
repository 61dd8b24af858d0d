#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "image/image_import.h"
#include "image/store_fit.h"
#include "tests/support/binary_run.h"
#include "tests/support/image_files.h"
#include "tests/support/scratch_directory.h"

namespace {

// The physical value of the plane's pixel (x, y), row 0 at the top, read literally from its
// bytes as the view describes them; NaN for an undefined pixel.
double PhysicalAt(const SampleView& view, int x, int y) {
  const std::byte* at = view.data + y * view.rowStride + x * view.columnStride;
  double stored = 0;
  bool integer = true;
  const auto take = [&](auto sample) {
    std::memcpy(&sample, at, sizeof sample);
    stored = static_cast<double>(sample);
  };
  switch (view.type) {
    case SampleType::U8: take(std::uint8_t{}); break;
    case SampleType::I16: take(std::int16_t{}); break;
    case SampleType::U16: take(std::uint16_t{}); break;
    case SampleType::I32: take(std::int32_t{}); break;
    case SampleType::F32: take(float{}), integer = false; break;
    case SampleType::F64: take(double{}), integer = false; break;
  }
  if (integer && view.blank && stored == static_cast<double>(*view.blank)) return std::nan("");
  return view.zero + view.scale * stored;
}

class FitsPlaneTest : public ScratchDirectoryTest {
 protected:
  static void WriteScript(const std::string& name, const char* script) {
    WriteFileBytes(name, std::vector<std::uint8_t>(script, script + std::strlen(script)));
  }
  static std::vector<double> ReadReals(const std::string& name) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(name);
    std::vector<double> values(bytes.size() / sizeof(double));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(double));
    return values;
  }
  static std::string ReadText(const std::string& name) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(name);
    return std::string(bytes.begin(), bytes.end());
  }
};

// What astropy reads from a reference file, the plain frame or what funpack restored from a
// compressed one: its values in the file's row order (NaN where undefined: NaN, or an integer
// image's BLANK; of a small image only) and which of them are undefined, its finite range as the import says it, and for a compressed file the
// quantization step (the largest ZSCALE of its tiles; 0 for a lossless one).
constexpr const char* kReferenceScript = R"(
import sys, numpy as np; from astropy.io import fits
name, reference, compressed = sys.argv[1], sys.argv[2], sys.argv[3]
hdu = fits.open(reference, do_not_scale_image_data=True)[0]
values = hdu.data.astype(np.float64) * hdu.header.get('BSCALE', 1) + hdu.header.get('BZERO', 0)
if 'BLANK' in hdu.header and hdu.header['BITPIX'] > 0: values[hdu.data == hdu.header['BLANK']] = np.nan
if values.size <= 10**6: values.astype('<f8').tofile(name + '.values')
np.isnan(values).astype(np.uint8).tofile(name + '.undefined')
finite = values[np.isfinite(values)]
open(name + '.levels', 'w').write('levels %.6g..%.6g' % (finite.min(), finite.max()))
step = 0.0
if compressed == '1':
    table = fits.open(name, disable_image_compression=True)[1]
    if 'ZSCALE' in table.columns.names: step = float(np.max(table.data['ZSCALE']))
open(name + '.step', 'w').write(repr(step))
)";

TEST_F(FitsPlaneTest, EachKindOfFitsImageComesAtItsOwnTypeWithItsPhysicalValuesAndUndefinedPixels) {
  const std::optional<std::string> python = PythonWithAstropy();
  if (!python) GTEST_SKIP() << "needs astropy (python3-astropy, scripts/install-deps.sh)";
  // astropy writes each file of a 5 x 3 image; numpy computes from the stored integers what
  // they stand for (stored * BSCALE + BZERO, NaN where the stored value is BLANK), in the file's
  // row order, as little-endian reals beside it.
  const char* script = R"(
import numpy as np; from astropy.io import fits
def save(name, hdu):
    hdu.writeto(name + '.fits')
    raw = fits.open(name + '.fits', do_not_scale_image_data=True)[0]
    stored = raw.data.astype(np.float64)
    values = stored * raw.header.get('BSCALE', 1) + raw.header.get('BZERO', 0)
    if 'BLANK' in raw.header: values[raw.data == raw.header['BLANK']] = np.nan
    values.astype('<f8').tofile(name + '.expected')
base = np.arange(15).reshape(3, 5) * 7 - 40
def with_blank(data, blank):
    hdu = fits.PrimaryHDU(data); hdu.data[1, 2] = blank; hdu.header['BLANK'] = blank; return hdu
save('i16', with_blank(base.astype(np.int16), -32768))
save('u16', fits.PrimaryHDU((base + 60000).astype(np.uint16)))
save('u8', fits.PrimaryHDU((base + 40).astype(np.uint8)))
save('i8', fits.PrimaryHDU(base.astype(np.int8)))
save('i32', with_blank((base * 100000).astype(np.int32), -2147483648))
save('u32', fits.PrimaryHDU((base + 4000000000).astype(np.uint32)))
save('i64', fits.PrimaryHDU((base * 10**12).astype(np.int64)))
f32 = (base * 0.25).astype(np.float32); f32[0, 1] = np.nan; f32[2, 4] = np.inf
save('f32', fits.PrimaryHDU(f32))
save('f64', fits.PrimaryHDU(base * 1e-3))
scaled = fits.PrimaryHDU(base * 0.5 + 3.0); scaled.scale('int16', bscale=0.5, bzero=3.0)
scaled.data[2, 0] = -32768; scaled.header['BLANK'] = -32768
save('scaled16', scaled)
)";
  WriteFileBytes("make.py", std::vector<std::uint8_t>(script, script + std::strlen(script)));
  ASSERT_TRUE(CommandSucceeds(*python + " make.py"));
  struct Case {
    int line;
    std::string name;
    SampleType type;
    std::string kind;
  };
  const Case cases[] = {
      {__LINE__, "i16", SampleType::I16, "16-bit"},               // BLANK kept as the blank value
      {__LINE__, "u16", SampleType::U16, "16-bit unsigned"},      // BZERO 32768 folded in
      {__LINE__, "u8", SampleType::U8, "8-bit"},
      {__LINE__, "i8", SampleType::I16, "8-bit signed"},          // BZERO -128 folded in
      {__LINE__, "i32", SampleType::I32, "32-bit integer"},
      {__LINE__, "u32", SampleType::F64, "32-bit unsigned"},      // no unsigned 32-bit samples
      {__LINE__, "i64", SampleType::F64, "64-bit integer"},
      {__LINE__, "f32", SampleType::F32, "32-bit float"},         // NaN undefined, infinity kept
      {__LINE__, "f64", SampleType::F64, "64-bit float"},
      {__LINE__, "scaled16", SampleType::I16, "32-bit float"},    // stored integers with scale and zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.name);
    const Outcome<SamplePlane> read = ReadSourceImage(c.name + ".fits");
    ASSERT_TRUE(static_cast<bool>(read)) << read.reason();
    const SamplePlane& plane = *read;
    EXPECT_EQ(plane.type, c.type);
    EXPECT_EQ(plane.kind, c.kind);
    EXPECT_TRUE(plane.rowsFromBottom);
    EXPECT_EQ(plane.header.rfind("SIMPLE  =", 0), 0u);
    EXPECT_EQ(plane.header.size() % 80, 0u);
    const std::vector<std::uint8_t> bytes = ReadFileBytes(c.name + ".expected");
    ASSERT_EQ(bytes.size(), 15u * sizeof(double));
    ASSERT_EQ(plane.width, 5);
    ASSERT_EQ(plane.height, 3);
    const SampleView view = plane.View();
    for (int fileRow = 0; fileRow < 3; ++fileRow)
      for (int x = 0; x < 5; ++x) {
        double expected = 0;
        std::memcpy(&expected, bytes.data() + (fileRow * 5 + x) * sizeof(double), sizeof expected);
        // The file's first row is the plane's last.
        const double actual = PhysicalAt(view, x, 2 - fileRow);
        if (std::isnan(expected)) EXPECT_TRUE(std::isnan(actual)) << "file pixel " << x + 1 << "," << fileRow + 1;
        else EXPECT_EQ(actual, expected) << "file pixel " << x + 1 << "," << fileRow + 1;
      }
  }
}

TEST_F(FitsPlaneTest, TileCompressedImagesGiveTheUndefinedPixelsAndValuesThatFunpackRestores) {
  const std::optional<std::string> python = PythonWithAstropy();
  if (!python || !CommandSucceeds("command -v fpack && command -v funpack"))
    GTEST_SKIP() << "needs astropy and fpack/funpack (python3-astropy, libcfitsio-bin)";
  // A real frame with a disc of values and NaN around it, one infinity on the disc; the same
  // as 16-bit integers with BLANK around the disc, signed and (for PLIO) non-negative.
  WriteScript("make.py", R"(
import numpy as np; from astropy.io import fits
y, x = np.mgrid[0:200, 0:300]
rng = np.random.default_rng(3)
frame = (30000 + 2000 * np.sin(x / 17.0) + rng.normal(0, 50, (200, 300))).astype(np.float32)
off = (x - 150)**2 + (y - 100)**2 > 90**2
frame[off] = np.nan
frame[100, 7 + 150] = np.inf
fits.PrimaryHDU(frame).writeto('frame.fits')
ints = np.nan_to_num(frame, posinf=0).astype(np.int32) // 2 - 15000
ints[off] = -32768
signed = fits.PrimaryHDU(ints.astype(np.int16)); signed.header['BLANK'] = -32768; signed.writeto('ints.fits')
ints[~off] += 15000; ints[off] = 32767
plio = fits.PrimaryHDU(ints.astype(np.int16)); plio.header['BLANK'] = 32767; plio.writeto('plio.fits')
)");
  WriteScript("reference.py", kReferenceScript);
  ASSERT_TRUE(CommandSucceeds(*python + " make.py"));
  struct Case {
    int line;
    std::string source;
    std::string fpack;  // its options; empty: the plain file itself
  };
  const Case cases[] = {
      {__LINE__, "frame.fits", ""},           // NaN kept, the infinity too
      {__LINE__, "frame.fits", "-q 16"},      // RICE_1, quantized with subtractive dithering, NaN as ZBLANK
      {__LINE__, "frame.fits", "-q 4 -s 0"},  // coarser, without dithering... as fpack takes it
      {__LINE__, "frame.fits", "-r"},
      {__LINE__, "frame.fits", "-h"},         // HCOMPRESS_1, tiles of 16 rows
      {__LINE__, "frame.fits", "-g"},         // GZIP_1
      {__LINE__, "frame.fits", "-g2"},        // GZIP_2
      {__LINE__, "ints.fits", ""},
      {__LINE__, "ints.fits", "-r"},
      {__LINE__, "ints.fits", "-h"},
      {__LINE__, "ints.fits", "-g"},
      {__LINE__, "plio.fits", "-p"},          // PLIO_1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.source + " " + c.fpack);
    std::string file = c.source;
    std::string reference = c.source;
    if (!c.fpack.empty()) {
      file = "packed.fz";
      reference = "restored.fits";
      std::remove(file.c_str());
      std::remove(reference.c_str());
      ASSERT_TRUE(CommandSucceeds("fpack " + c.fpack + " -O " + file + " " + c.source));
      ASSERT_TRUE(CommandSucceeds("funpack -O " + reference + " " + file));
    }
    ASSERT_TRUE(CommandSucceeds(*python + " reference.py " + file + " " + reference + " " + (c.fpack.empty() ? "0" : "1")));
    const std::vector<double> expected = ReadReals(file + ".values");
    const double step = std::stod(ReadText(file + ".step"));
    const Outcome<SamplePlane> read = ReadSourceImage(file);
    ASSERT_TRUE(static_cast<bool>(read)) << read.reason();
    ASSERT_EQ(read->width, 300);
    ASSERT_EQ(read->height, 200);
    ASSERT_EQ(expected.size(), 300u * 200u);
    const SampleView view = read->View();
    std::int64_t undefined = 0, wrong = 0;
    for (int fileRow = 0; fileRow < 200; ++fileRow)
      for (int x = 0; x < 300; ++x) {
        const double want = expected[static_cast<std::size_t>(fileRow) * 300 + x];
        const double got = PhysicalAt(view, x, 199 - fileRow);
        undefined += std::isnan(want);
        const bool same = std::isnan(want) ? std::isnan(got) : std::isinf(want) ? got == want : std::abs(got - want) <= step;
        if (!same && wrong++ < 3) ADD_FAILURE() << "file pixel " << x + 1 << "," << fileRow + 1 << ": " << got << ", funpack " << want;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(undefined, 0);
    const Outcome<ImportedImage> imported = ReadGreyImage(file, {});
    ASSERT_TRUE(static_cast<bool>(imported)) << imported.reason();
    EXPECT_EQ(imported->undefined, undefined);
    EXPECT_NE(imported->description.find(ReadText(file + ".levels") + " (finite min/max), " + std::to_string(undefined) +
                                               " undefined pixels at level 0, the rest 1..255"),
              std::string::npos)
        << imported->description;
  }
}

TEST_F(FitsPlaneTest, SolarFramesWithSkyAroundTheDiscGiveNumpysUndefinedSetAndFiniteRange) {
  const std::optional<std::string> python = PythonWithAstropy();
  const std::string hmi = "/usr/lib/python3/dist-packages/sunpy/data/test/resampled_hmi.fits";
  if (!python || !CommandSucceeds("command -v fpack && command -v funpack && test -f " + hmi))
    GTEST_SKIP() << "needs astropy, fpack/funpack and sunpy's test data (python3-astropy, libcfitsio-bin, python3-sunpy)";
  // sunpy's 100 x 100 HMI continuum frame (big-endian 64-bit reals, NaN off the disc) and a
  // 4096 x 4096 frame like HMI's (32-bit reals, a limb-darkened disc with a spot, NaN off it).
  WriteScript("make.py", R"(
import numpy as np; from astropy.io import fits
y, x = np.mgrid[0:4096, 0:4096].astype(np.float32)
r2 = ((x - 2048)**2 + (y - 2048)**2) / 1950.0**2
frame = 60000 * (0.4 + 0.6 * np.sqrt(np.clip(1 - r2, 0, 1))) + np.random.default_rng(5).normal(0, 40, (4096, 4096))
frame[(x - 2500)**2 + (y - 1700)**2 < 80**2] *= 0.2
frame[r2 >= 1] = np.nan
fits.PrimaryHDU(frame.astype(np.float32)).writeto('big.fits')
)");
  WriteScript("reference.py", kReferenceScript);
  ASSERT_TRUE(CommandSucceeds(*python + " make.py"));
  ASSERT_TRUE(CommandSucceeds("cp " + hmi + " hmi.fits"));
  struct Case {
    int line;
    std::string source;
    bool packed;  // fpack -q 16, the archives' usual form
    int side;
  };
  const Case cases[] = {
      {__LINE__, "hmi.fits", false, 100},
      {__LINE__, "hmi.fits", true, 100},
      {__LINE__, "big.fits", false, 4096},
      {__LINE__, "big.fits", true, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.source + (c.packed ? " packed" : ""));
    std::string file = c.source, reference = c.source;
    if (c.packed) {
      file = c.source + ".fz";
      reference = "restored.fits";
      std::remove(reference.c_str());
      ASSERT_TRUE(CommandSucceeds("fpack -q 16 -O " + file + " " + c.source + " && funpack -O " + reference + " " + file));
    }
    ASSERT_TRUE(CommandSucceeds(*python + " reference.py " + file + " " + reference + " " + (c.packed ? "1" : "0")));
    const std::vector<std::uint8_t> undefinedInFile = ReadFileBytes(file + ".undefined");
    ASSERT_EQ(undefinedInFile.size(), static_cast<std::size_t>(c.side) * c.side);
    const Outcome<ImportedImage> imported = ReadMeasuredImage(file, {});
    ASSERT_TRUE(static_cast<bool>(imported)) << imported.reason();
    ASSERT_TRUE(imported->plane.has_value());
    const SampleView view = imported->plane->View();
    const GreyImage& grey = imported->grey;
    ASSERT_EQ(grey.width, c.side);
    ASSERT_EQ(grey.height, c.side);
    std::int64_t undefined = 0, wrong = 0;
    for (int fileRow = 0; fileRow < c.side; ++fileRow)
      for (int x = 0; x < c.side; ++x) {
        const bool want = undefinedInFile[static_cast<std::size_t>(fileRow) * c.side + x] != 0;
        const int y = c.side - 1 - fileRow;
        const bool got = std::isnan(PhysicalAt(view, x, y));
        const bool level0 = grey.pixels[static_cast<std::size_t>(y) * c.side + x] == 0;
        undefined += want;
        if ((got != want || level0 != want) && wrong++ < 3) ADD_FAILURE() << "file pixel " << x + 1 << "," << fileRow + 1;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(imported->undefined, undefined);
    EXPECT_NE(imported->description.find(ReadText(file + ".levels") + " (finite min/max), "), std::string::npos)
        << imported->description;
    // The measurement never counts the sky: a window of level 0 alone finds nothing, the whole
    // range exactly the defined pixels.
    const std::int64_t defined = std::int64_t{c.side} * c.side - undefined;
    for (const auto& [window, boxes] : {std::pair{"0,0", std::int64_t{0}}, std::pair{"0,255", defined}}) {
      const BinaryRun counted = RunBinary(".", {"count", file, "--window", window, "--rasters", "1", "--format", "csv"});
      ASSERT_EQ(counted.exitCode, 0) << counted.err;
      const std::string row = counted.out.substr(counted.out.find('\n') + 1);
      const std::string header = counted.out.substr(0, counted.out.find('\n'));
      std::vector<std::string> names, values;
      for (std::istringstream fields(header); std::getline(fields, names.emplace_back(), ',');) {}
      for (std::istringstream fields(row); std::getline(fields, values.emplace_back(), ',');) {}
      const auto column = static_cast<std::size_t>(std::find(names.begin(), names.end(), "n") - names.begin());
      ASSERT_LT(column, values.size()) << counted.out;
      EXPECT_EQ(values[column], std::to_string(boxes)) << "window " << window;
    }
  }
}

TEST_F(FitsPlaneTest, CropAndCentreOfAFitsImageTakeFitsPixelCoordinates) {
  const std::optional<std::string> python = PythonWithAstropy();
  if (!python) GTEST_SKIP() << "needs astropy (python3-astropy, scripts/install-deps.sh)";
  // An 8-bit image, so that the store shows its values as they are; numpy's data[Y - 1, X - 1]
  // is FITS pixel (X, Y), as ds9 shows it.
  WriteScript("make.py", R"(
import numpy as np; from astropy.io import fits
y, x = np.mgrid[1:601, 1:701]
data = ((x * 7 + y * 13 + (x * y) % 11) % 255 + 1).astype(np.uint8)
fits.PrimaryHDU(data).writeto('pixels.fits')
data.tofile('pixels.raw')
)");
  ASSERT_TRUE(CommandSucceeds(*python + " make.py"));
  const std::vector<std::uint8_t> fits = ReadFileBytes("pixels.raw");
  ASSERT_EQ(fits.size(), 700u * 600u);
  // FITS pixel (x, y), 0 off the image.
  const auto fitsPixel = [&](int x, int y) {
    return x < 1 || x > 700 || y < 1 || y > 600 ? 0 : fits[static_cast<std::size_t>(y - 1) * 700 + (x - 1)];
  };
  struct Case {
    int line;
    StorePlacement placement;
    int left, bottom;  // the FITS pixel that the store's bottom-left pixel (1, 510) shows
  };
  const Case cases[] = {
      {__LINE__, {StorePlacement::Kind::Crop, 1, 1}, 1, 1},        // the image's first pixel at the store's bottom-left
      {__LINE__, {StorePlacement::Kind::Crop, 150, 40}, 150, 40},
      {__LINE__, {StorePlacement::Kind::Crop, 600, 500}, 600, 500},  // runs past the right and the top
      {__LINE__, {StorePlacement::Kind::Center, 350, 300}, 350 - 256, 300 - 254},  // (257, 256) shows the centre
      {__LINE__, {StorePlacement::Kind::Center, 10, 590}, 10 - 256, 590 - 254},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Outcome<StoreImport> direct = ReadStoreImage("pixels.fits", {}, c.placement);
    ASSERT_TRUE(static_cast<bool>(direct)) << direct.reason();
    const Outcome<ImportedImage> full = ReadGreyImage("pixels.fits", {});
    ASSERT_TRUE(static_cast<bool>(full)) << full.reason();
    const Outcome<StoreImage> fitted = FitToStore(full->grey, c.placement);
    ASSERT_TRUE(static_cast<bool>(fitted)) << fitted.reason();
    EXPECT_EQ(fitted->grey.pixels, direct->store.grey.pixels);
    std::int64_t wrong = 0;
    for (int row = 1; row <= 510; ++row)
      for (int column = 1; column <= 512; ++column) {
        const int want = fitsPixel(c.left + column - 1, c.bottom + 510 - row);
        const int got = direct->store.grey.pixels[static_cast<std::size_t>(row - 1) * 512 + (column - 1)];
        if (got != want && wrong++ < 3) ADD_FAILURE() << "store " << column << "," << row << ": " << got << ", FITS " << want;
      }
    EXPECT_EQ(wrong, 0);
  }
  for (const StorePlacement outside : {StorePlacement{StorePlacement::Kind::Crop, 701, 1}, StorePlacement{StorePlacement::Kind::Center, 1, 601}}) {
    const Outcome<StoreImport> refused = ReadStoreImage("pixels.fits", {}, outside);
    EXPECT_FALSE(static_cast<bool>(refused));
    EXPECT_NE(refused.reason().find("pixels.fits: the "), std::string::npos) << refused.reason();
  }
}

TEST_F(FitsPlaneTest, AFrameReadInSeveralBlocksOfRowsHasEveryRowInItsPlace) {
  const std::optional<std::string> python = PythonWithAstropy();
  if (!python) GTEST_SKIP() << "needs astropy (python3-astropy, scripts/install-deps.sh)";
  // 16-bit rows of 600 bytes, 2001 of them: more than one block of rows, of odd lengths. Each
  // sample tells its file row and column.
  WriteScript("make.py", R"(
import numpy as np; from astropy.io import fits
y, x = np.mgrid[0:2001, 0:300]
fits.PrimaryHDU((y * 13 + x % 7).astype(np.int16)).writeto('rows.fits')
)");
  ASSERT_TRUE(CommandSucceeds(*python + " make.py"));
  const Outcome<SamplePlane> read = ReadSourceImage("rows.fits");
  ASSERT_TRUE(static_cast<bool>(read)) << read.reason();
  ASSERT_EQ(read->width, 300);
  ASSERT_EQ(read->height, 2001);
  const std::int16_t* samples = read->As<std::int16_t>();
  for (int fileRow = 0; fileRow < 2001; ++fileRow)
    for (int x = 0; x < 300; ++x)
      ASSERT_EQ(samples[static_cast<std::size_t>(2000 - fileRow) * 300 + x], fileRow * 13 + x % 7)
          << "file pixel " << x + 1 << "," << fileRow + 1;
}

}  // namespace

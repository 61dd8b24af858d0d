#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "image/image_import.h"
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

class FitsPlaneTest : public ScratchDirectoryTest {};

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
    const SourceOutcome read = ReadSourceImage(c.name + ".fits");
    ASSERT_TRUE(read.plane.has_value()) << read.error;
    const SamplePlane& plane = *read.plane;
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

}  // namespace

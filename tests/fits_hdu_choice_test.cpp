// The HDU a FITS file is read from, chosen with --hdu by number (from 0, as astropy numbers
// them) or by EXTNAME, against astropy's reading of the same HDU; without it, the first that
// holds an image, as astropy's getdata takes it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "image/image_import.h"
#include "tests/support/binary_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/image_files.h"
#include "tests/support/scratch_directory.h"

namespace {

// An empty primary HDU, a mask and a continuum frame, and astropy's reading of each HDU as
// 64-bit reals, first row first.
constexpr const char* kMakeFile = R"(
import numpy as np
from astropy.io import fits
y, x = np.mgrid[0:9, 0:13]
mask = ((x - 6) ** 2 + (y - 3) ** 2 < 10).astype(np.uint8)
cont = (1000 + 37 * x - 11 * y).astype(np.float32)
fits.HDUList([fits.PrimaryHDU(), fits.ImageHDU(mask, name='MASK'), fits.ImageHDU(cont, name='CONT')]).writeto('hdus.fits')
for key, name in ((None, 'first'), (1, 'hdu1'), ('MASK', 'mask'), (2, 'hdu2'), ('cont', 'cont')):
    data = fits.getdata('hdus.fits') if key is None else fits.getdata('hdus.fits', key)
    data.astype(np.float64).tofile(name + '.expected')
)";

std::vector<double> PhysicalValues(const SamplePlane& plane) {
  std::vector<double> values;
  // The plane's first row is the file's last.
  for (int row = plane.height - 1; row >= 0; --row)
    for (int column = 0; column < plane.width; ++column) {
      const std::size_t at = static_cast<std::size_t>(row) * static_cast<std::size_t>(plane.width) + static_cast<std::size_t>(column);
      values.push_back(WithSampleType(plane.type, [&]<typename T>(T*) { return static_cast<double>(plane.As<T>()[at]); }));
    }
  return values;
}

class FitsHduChoiceTest : public ScratchDirectoryTest {
 protected:
  void SetUp() override {
    ScratchDirectoryTest::SetUp();
    const std::optional<std::string> python = PythonWithAstropy();
    if (!python) GTEST_SKIP() << "needs astropy (python3-astropy, scripts/install-deps.sh)";
    ASSERT_TRUE(WriteWholeFile("make.py", kMakeFile));
    ASSERT_TRUE(CommandSucceeds(*python + " make.py"));
  }
};

TEST_F(FitsHduChoiceTest, EachChoiceReadsTheHduAstropyReads) {
  struct Case {
    int line;
    std::string hdu;  // --hdu's text; empty: none given
    std::string expected;
    int number;
    std::string extname;
  };
  const Case cases[] = {
      {__LINE__, "", "first", 1, "MASK"},
      {__LINE__, "1", "hdu1", 1, "MASK"},
      {__LINE__, "MASK", "mask", 1, "MASK"},
      {__LINE__, "2", "hdu2", 2, "CONT"},
      {__LINE__, "cont", "cont", 2, "CONT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    FitsHduChoice choice;
    if (!c.hdu.empty()) choice = *ParseFitsHduChoice(c.hdu);
    const Outcome<SamplePlane> read = ReadSourceImage("hdus.fits", choice);
    ASSERT_TRUE(read) << read.reason();
    EXPECT_EQ(read->hdu, c.number);
    EXPECT_EQ(read->hduName, c.extname);
    const std::optional<std::string> bytes = ReadWholeFile(c.expected + ".expected");
    ASSERT_TRUE(bytes);
    std::vector<double> expected(bytes->size() / sizeof(double));
    std::memcpy(expected.data(), bytes->data(), bytes->size());
    EXPECT_EQ(PhysicalValues(*read), expected);
  }
}

TEST_F(FitsHduChoiceTest, TheCommandsSayTheHduCountedAndRefuseOneThatHoldsNoImage) {
  const BinaryRun cont = RunBinary(".", {"count", "hdus.fits", "--hdu", "CONT", "--values", "1300,", "--format", "csv", "--verbose"});
  ASSERT_EQ(cont.exitCode, 0) << cont.err;
  const std::string header = cont.out.substr(0, cont.out.find('\n'));
  const std::string row = cont.out.substr(cont.out.find('\n') + 1);
  EXPECT_EQ(header.substr(header.size() - 12), ",hdu,extname");
  EXPECT_EQ(row.substr(row.find('\n') - 7, 7), ",2,CONT");
  EXPECT_NE(cont.err.find("korvalumetrika count: note: hdus.fits: the file holds 2 images; HDU 2 (CONT) is read (--hdu chooses "
                          "another)\n"),
            std::string::npos)
      << cont.err;
  // Without --verbose and without a terminal the note is left out.
  const BinaryRun quiet = RunBinary(".", {"count", "hdus.fits", "--format", "csv"});
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.err, "");
  const BinaryRun import = RunBinary(".", {"import", "hdus.fits", "--hdu", "2"});
  EXPECT_EQ(import.exitCode, 0) << import.err;
  EXPECT_EQ(import.out.rfind("hdus.fits: 13 x 9 32-bit float", 0), 0u) << import.out;
  struct Refusal {
    int line;
    std::string hdu, said;
  };
  const Refusal refusals[] = {
      {__LINE__, "0", "HDU 0 is an empty primary HDU (NAXIS = 0), not an image of two axes or more"},
      {__LINE__, "3", "--hdu 3: the file has no HDU of that number"},
      {__LINE__, "LINE", "--hdu LINE: the file has no HDU of that EXTNAME"},
      // A name is an EXTNAME, never CFITSIO's extended file name syntax.
      {__LINE__, "hdus.fits[1]", "--hdu hdus.fits[1]: the file has no HDU of that EXTNAME"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.line);
    const BinaryRun run = RunBinary(".", {"count", "hdus.fits", "--hdu", r.hdu});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "korvalumetrika count: hdus.fits: " + r.said + "\n");
  }
  EXPECT_EQ(RunBinary(".", {"count", "hdus.fits[1]"}).exitCode, 1) << "no file of that name";
}

}  // namespace

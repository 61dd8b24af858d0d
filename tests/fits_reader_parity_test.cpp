// The program's own FITS reader against CFITSIO's reading of the same files (the reader module,
// which reads as the import read every plain FITS file before): the same samples at the same
// type, scaling, undefined value, kind and header, so that every count stays what it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "image/fits/module/fits_reader.h"
#include "image/image_import.h"
#include "tests/support/file_bytes.h"
#include "tests/support/fits_bytes.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/outcome_value.h"

namespace {

// What differs between our plane and CFITSIO's, or empty when nothing does.
std::string Difference(const SamplePlane& ours, const SamplePlane& theirs) {
  // The type check comes first because the sample loop steps through and decodes both planes by
  // ours.type alone. With unlike types it would read theirs at the wrong width.
  if (ours.type != theirs.type)
    return "sample types differ: " + std::to_string(static_cast<int>(ours.type)) + " against " +
           std::to_string(static_cast<int>(theirs.type));
  if (ours.width != theirs.width || ours.height != theirs.height) return "sizes differ";
  if (ours.kind != theirs.kind) return "kinds differ: " + ours.kind + " against " + theirs.kind;
  if (!(ours.scale == theirs.scale && ours.zero == theirs.zero)) return "scaling differs";
  if (ours.blank != theirs.blank) return "blank values differ";
  if (ours.rowsFromBottom != theirs.rowsFromBottom) return "row orders differ";
  if (ours.header != theirs.header) {
    // When one header is a prefix of the other, at stops at the shorter length, so both substr
    // calls start at or before the end and cannot throw. Rounding down to a multiple of 80 shows
    // the whole card: a difference at byte 165 prints from byte 160, the start of the third card.
    std::size_t at = 0;
    while (at < ours.header.size() && at < theirs.header.size() && ours.header[at] == theirs.header[at]) ++at;
    return "headers differ from byte " + std::to_string(at) + ": [" + ours.header.substr(at / 80 * 80, 80) + "] against [" +
           theirs.header.substr(at / 80 * 80, 80) + "]";
  }
  // The loop below runs to the end of ours, so equal lengths are what keeps its reads from theirs
  // in bounds.
  if (ours.samples.size() != theirs.samples.size()) return "sample bytes differ in number";
  // NaN of any payload is one undefined pixel, and -0 is 0.
  for (std::size_t i = 0; i < ours.samples.size(); i += static_cast<std::size_t>(SampleBytes(ours.type))) {
    // Equal bytes settle a sample of whatever type. Floating-point samples get a second look by
    // value, while an integer sample with unlike bytes falls through to the report after the
    // branches.
    if (std::memcmp(ours.samples.data() + i, theirs.samples.data() + i, static_cast<std::size_t>(SampleBytes(ours.type))) == 0) continue;
    if (ours.type == SampleType::F32) {
      float x, y;
      std::memcpy(&x, ours.samples.data() + i, 4), std::memcpy(&y, theirs.samples.data() + i, 4);
      // x == y is false for two NaNs and true for 0 against -0, hence the separate isnan test.
      if ((std::isnan(x) && std::isnan(y)) || x == y) continue;
    } else if (ours.type == SampleType::F64) {
      double x, y;
      std::memcpy(&x, ours.samples.data() + i, 8), std::memcpy(&y, theirs.samples.data() + i, 8);
      if ((std::isnan(x) && std::isnan(y)) || x == y) continue;
      char text[120];
      // 17 significant digits tell unequal doubles apart, so two values that differ in the last
      // bit do not print alike.
      std::snprintf(text, sizeof text, "sample %zu: %.17g against %.17g", i / 8, x, y);
      return text;
    }
    // i counts bytes: at 2 bytes a sample, i = 48 is reported as sample 24.
    return "sample " + std::to_string(i / static_cast<std::size_t>(SampleBytes(ours.type))) + " differs";
  }
  return {};
}

// Reads the file both ways; a failure names the difference.
void ExpectReadAsCfitsioReadsIt(const std::string& path, bool bothMustRead = true) {
  const Outcome<SamplePlane> ours = ReadSourceImage(path);
  std::string error;
  const std::optional<SamplePlane> theirs = ValueOf(ReadFits(path, {}), &error);
  if (bothMustRead) {
    ASSERT_TRUE(theirs.has_value()) << "CFITSIO: " << error;
  }
  if (!theirs) return;
  ASSERT_TRUE(static_cast<bool>(ours)) << ours.reason();
  EXPECT_EQ(Difference(*ours, *theirs), "") << path;
}

using FitsReaderParityTest = ScratchDirectoryTest;

TEST_F(FitsReaderParityTest, EveryPixelTypeAndScalingReadsAsCfitsioReadsIt) {
  struct Case {
    // Goes into SCOPED_TRACE, so that a failure points to its row of the table and not just to the
    // shared loop.
    int line;
    int bitpix;
    std::vector<std::string> cards;
    double low, high;  // the stored values run from low to high
  };
  // 2^62 is exact as a double and fits a 64-bit integer. The values travel as doubles, and the
  // largest 64-bit integer, 2^63 - 1, would round up to 2^63 and leave the range.
  const double big = std::ldexp(1.0, 62);
  // The scalings include some that keep whole numbers whole (BZERO 32768 moves -32768..32767 to
  // 0..65535), some that give fractions (BSCALE 0.5) and some that reverse the order (BSCALE -1).
  // Where a row has a BLANK, the data contain that value.
  const Case cases[] = {
      {__LINE__, 8, {}, 0, 255},
      {__LINE__, 8, {FitsCard("BZERO", "-128")}, 0, 255},
      {__LINE__, 8, {FitsCard("BZERO", "1000"), FitsCard("BLANK", "7")}, 0, 255},
      {__LINE__, 8, {FitsCard("BSCALE", "0.5"), FitsCard("BZERO", "3.25"), FitsCard("BLANK", "0")}, 0, 255},
      {__LINE__, 8, {FitsCard("BSCALE", "-1")}, 0, 255},
      {__LINE__, 16, {}, -32768, 32767},
      {__LINE__, 16, {FitsCard("BZERO", "32768")}, -32768, 32767},
      {__LINE__, 16, {FitsCard("BZERO", "32768"), FitsCard("BLANK", "-32768")}, -32768, 32767},
      {__LINE__, 16, {FitsCard("BZERO", "-1"), FitsCard("BLANK", "5")}, -32768, 32767},
      {__LINE__, 16, {FitsCard("BSCALE", "2")}, -32768, 32767},
      {__LINE__, 16, {FitsCard("BSCALE", "1.5D0"), FitsCard("BZERO", "-7.25E1"), FitsCard("BLANK", "-32768")}, -32768, 32767},
      {__LINE__, 16, {FitsCard("BSCALE", "-3")}, -32768, 32767},
      {__LINE__, 16, {FitsCard("BZERO", "3000000000")}, -32768, 32767},
      {__LINE__, 32, {}, -2147483648.0, 2147483647.0},
      {__LINE__, 32, {FitsCard("BZERO", "2147483648"), FitsCard("BLANK", "-2147483648")}, -2147483648.0, 2147483647.0},
      {__LINE__, 32, {FitsCard("BSCALE", "3")}, -2147483648.0, 2147483647.0},
      {__LINE__, 32, {FitsCard("BSCALE", "0.001"), FitsCard("BLANK", "99")}, -1000, 1000},
      {__LINE__, 64, {}, -big, big},
      {__LINE__, 64, {FitsCard("BLANK", "-12")}, -20, 20},
      {__LINE__, 64, {FitsCard("BZERO", "9223372036854775808")}, -big, big},
      {__LINE__, 64, {FitsCard("BSCALE", "0.25"), FitsCard("BZERO", "1")}, -big, big},
      {__LINE__, -32, {}, -1e30, 1e30},
      {__LINE__, -32, {FitsCard("BSCALE", "2.5"), FitsCard("BZERO", "-1")}, -1e6, 1e6},
      {__LINE__, -64, {}, -1e300, 1e300},
      {__LINE__, -64, {FitsCard("BZERO", "0.5")}, -1e10, 1e10},
  };
  // The unequal sides would show up swapped axes. The 1073 samples also end partway through a
  // 2880-byte FITS block at each sample size, from 1073 bytes at 8 bits to 8584 at 64, so padding
  // has to follow the data.
  constexpr int kWidth = 37, kHeight = 29;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<double> values(kWidth * kHeight);
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Both extremes, whole steps between them, and a few of the values the cards name.
      const double t = static_cast<double>((i * 7919) % values.size()) / static_cast<double>(values.size() - 1);
      // 7919 and 1073 share no factor, so the remainder takes each value from 0 to 1072 once, in
      // scattered order, and t covers 0 to 1 evenly. For i = 3 the remainder is 151 and t about
      // 0.141, which in the range 0 to 255 gives 36.
      values[i] = c.bitpix > 0 ? std::round(c.low + t * (c.high - c.low)) : c.low + t * (c.high - c.low);
    }
    // Written over the formula's values, so that both extremes are exact and at known places.
    values[0] = c.low, values[1] = c.high;
    // Floating-point FITS data mark an undefined pixel with NaN and not with BLANK. NaN, infinity
    // and -0 are put in by hand because the formula above yields none of them.
    if (c.bitpix < 0) {
      values[2] = std::numeric_limits<double>::quiet_NaN();
      values[3] = std::numeric_limits<double>::infinity();
      values[4] = -0.0;
    } else {
      // These are BLANK values from the table, which the stepped values could miss. The other two,
      // 0 at 8 bits and -2147483648 at 32, are already there as values[0]. In a row without that
      // BLANK they are ordinary samples.
      values[2] = c.bitpix == 8 ? 7 : c.bitpix == 16 ? -32768 : c.bitpix == 32 ? 99 : -12;
      if (c.bitpix == 16) values[3] = 5;
    }
    // The FITS standard fixes the order of these first cards, so the case's own cards may only
    // follow them.
    std::vector<std::string> cards = {FitsCard("SIMPLE", "T"), FitsCard("BITPIX", std::to_string(c.bitpix)),
                                      FitsCard("NAXIS", "2"), FitsCard("NAXIS1", std::to_string(kWidth)),
                                      FitsCard("NAXIS2", std::to_string(kHeight))};
    cards.insert(cards.end(), c.cards.begin(), c.cards.end());
    cards.push_back("COMMENT  a note");
    // Inside a FITS string a doubled quote stands for one, so the value reads sunspot 'A'.
    cards.push_back(FitsCard("OBJECT", "'sunspot ''A'''") + " / quoted");
    ASSERT_TRUE(WriteWholeFile("image.fits", FitsHeaderBlocks(cards) + FitsDataBlocks(c.bitpix, values)));
    ExpectReadAsCfitsioReadsIt("image.fits");
  }
}

TEST_F(FitsReaderParityTest, AnImageAfterOtherHdusAndACubeReadTheirFirstPlaneAsCfitsioDoes) {
  // NAXIS 0 means that the primary HDU has no data, so the image has to be looked for among the
  // extensions.
  const std::string primary = FitsHeaderBlocks({FitsCard("SIMPLE", "T"), FitsCard("BITPIX", "8"), FitsCard("NAXIS", "0"),
                                                FitsCard("EXTEND", "T")});
  // By its axes alone the table could pass for an 8-bit image of 4 x 3 pixels; XTENSION tells it
  // apart. Its 12 bytes are 3 rows of one 4-byte integer (TFORM 'J').
  const std::string table = FitsHeaderBlocks({FitsCard("XTENSION", "'BINTABLE'"), FitsCard("BITPIX", "8"), FitsCard("NAXIS", "2"),
                                              FitsCard("NAXIS1", "4"), FitsCard("NAXIS2", "3"), FitsCard("PCOUNT", "0"),
                                              FitsCard("GCOUNT", "1"), FitsCard("TFIELDS", "1"), FitsCard("TFORM1", "'J'")}) +
                            FitsDataBlocks(8, std::vector<double>(12, 1));
  std::vector<double> cube(6 * 5 * 3);
  // No two samples are equal, so a wrong plane shows: the first holds -40 to 47, and the second
  // starts at 30 * 3 - 40 = 50.
  for (std::size_t i = 0; i < cube.size(); ++i) cube[i] = static_cast<double>(i) * 3 - 40;
  const std::string image = FitsHeaderBlocks({FitsCard("XTENSION", "'IMAGE   '"), FitsCard("BITPIX", "16"), FitsCard("NAXIS", "3"),
                                              FitsCard("NAXIS1", "6"), FitsCard("NAXIS2", "5"), FitsCard("NAXIS3", "3"),
                                              FitsCard("PCOUNT", "0"), FitsCard("GCOUNT", "1"), FitsCard("EXTNAME", "'CUBE'")}) +
                            FitsDataBlocks(16, cube);
  ASSERT_TRUE(WriteWholeFile("cube.fits", primary + table + image));
  ExpectReadAsCfitsioReadsIt("cube.fits");
  // Read once more because the helper keeps its planes to itself and Difference does not look at
  // hdu, hduName or notes.
  const Outcome<SamplePlane> read = ReadSourceImage("cube.fits");
  ASSERT_TRUE(read) << read.reason();
  // HDUs count from 0 here: the primary is 0, the table 1 and the cube 2.
  EXPECT_EQ(read->hdu, 2);
  EXPECT_EQ(read->hduName, "CUBE");
  // Fatal, because the next check indexes notes[0].
  ASSERT_EQ(read->notes.size(), 1u);
  EXPECT_EQ(read->notes[0], "HDU 2 (CUBE) is a cube of 3 planes; only its first is read");
}

// Every FITS file that python3-sunpy ships for its tests under the import's FITS names (plain and
// gzip-compressed), read both ways: those CFITSIO reads, ours reads the same.
TEST_F(FitsReaderParityTest, SunpysTestFilesReadAsCfitsioReadsThem) {
  const std::filesystem::path folder = "/usr/lib/python3/dist-packages/sunpy/data/test";
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "needs sunpy's test data (python3-sunpy)";
  int compared = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    bool fits = false;
    for (const char* suffix : {".fits", ".fts", ".fit", ".fits.gz"})
      fits = fits || (name.size() > std::strlen(suffix) && name.compare(name.size() - std::strlen(suffix), std::string::npos, suffix) == 0);
    if (!fits || !entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    ExpectReadAsCfitsioReadsIt(entry.path().string(), false);
    ++compared;
  }
  // Without a lower limit, a folder with no matching names would pass with nothing compared.
  EXPECT_GT(compared, 10);
}

}  // namespace

#include "analysis/measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/result_file.h"
#include "image/image_store.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "platform/program_end.h"
#include "tests/support/harness.h"

namespace {

constexpr std::uint8_t kSpot = 200;
constexpr double kUnchangedDimension = 0.75;

// The six bytes of a value of at least 0 in the result file's real: zero is six zero bytes;
// otherwise the exponent 129 + e of the value's power of two 2^e, then the 39 bits after the
// mantissa's leading 1, rounded to the nearest, least significant byte first; the sign bit (top
// of the last byte) stays 0.
std::string NonNegativeReal6(double value) {
  if (value == 0) return std::string(6, '\0');
  int exponent = 0;
  std::frexp(value, &exponent);  // value = m * 2^exponent with 0.5 <= m < 1
  std::uint64_t mantissa = static_cast<std::uint64_t>(std::llround(std::ldexp(value, 40 - exponent)));
  if (mantissa == std::uint64_t{1} << 40) {
    mantissa >>= 1;
    ++exponent;
  }
  const std::uint64_t fraction = mantissa - (std::uint64_t{1} << 39);
  std::string bytes(1, static_cast<char>(exponent - 1 + 129));
  for (int k = 0; k < 5; ++k) bytes += static_cast<char>((fraction >> (8 * k)) & 0xFF);
  return bytes;
}

// The two records of one measurement, as the file holds them.
std::string RecordPair(int raster1, int count1, int raster2, int count2) {
  return NonNegativeReal6(std::log(raster1)) + NonNegativeReal6(std::log(count1)) + NonNegativeReal6(std::log(raster2)) +
         NonNegativeReal6(std::log(count2));
}

void SetWindow(int low, int high) {
  App().filterLow = low;
  App().filterHigh = high;
}

void SetRasterPair(int raster1, int raster2) {
  App().raster1 = App().lastRaster1 = raster1;
  App().raster2 = App().lastRaster2 = raster2;
}

// A V command on the whole image with an open result file X.DAT.
class MeasureDimensionTest : public ::testing::Test {
 protected:
  MeasureDimensionTest() {
    OpenResultFile("X.DAT");
    App().resultFileOpen = true;
    App().dimension = kUnchangedDimension;
  }

  ScratchDirectory directory_;
  HeadlessSession session_;
};

TEST_F(MeasureDimensionTest, ShowsCountsAndDimensionAndAppendsBothRecordsInOrder) {
  // 1000 boxes of raster 8 along the top, each with spots in three of its four raster-4 boxes.
  for (int k = 0; k < 1000; ++k) {
    const int column = 1 + 8 * (k % 64), row = 1 + 8 * (k / 64);
    WritePixel(column, row, kSpot);
    WritePixel(column + 4, row, kSpot);
    WritePixel(column, row + 4, kSpot);
  }
  SetWindow(kSpot, kSpot);

  MeasureDimension();
  EXPECT_EQ(App().count1, 1000);
  EXPECT_EQ(App().count2, 3000);
  EXPECT_NEAR(App().dimension, std::log(3.0) / std::log(2.0), 1e-12);
  EXPECT_EQ(TextMismatch(400, 154, "1000,3000", 15), "");
  EXPECT_EQ(TextMismatch(400, 184, "1.58496", 15), "");
  EXPECT_TRUE(AllColour(445, 365, 639, 380, 0)) << "status line left standing";
  EXPECT_EQ(directory_.ReadFile("X.DAT"), RecordPair(8, 1000, 4, 3000));

  // A second measurement follows the first.
  MeasureDimension();
  EXPECT_EQ(directory_.ReadFile("X.DAT"), RecordPair(8, 1000, 4, 3000) + RecordPair(8, 1000, 4, 3000));
}

TEST_F(MeasureDimensionTest, CountsBeyond16BitsAreKeptShownAndWritten) {
  SetRasterPair(2, 1);
  SetWindow(0, 255);

  MeasureDimension();
  EXPECT_EQ(App().count1, 65280);
  EXPECT_EQ(App().count2, 260099);
  EXPECT_EQ(TextMismatch(400, 154, "65280,260099", 15), "");
  EXPECT_EQ(TextMismatch(400, 184, "1.99435", 15), "");
  EXPECT_EQ(directory_.ReadFile("X.DAT"), RecordPair(2, 65280, 1, 260099));
}

TEST_F(MeasureDimensionTest, NoDimensionWithoutOccupiedBoxesOrWithEqualRasters) {
  struct Position {
    int column, row;
  };
  struct Case {
    int line;
    int raster1, raster2;
    int x2;  // the Region's right column; it starts at column 1 and spans all rows
    int low, high;
    std::vector<Position> spots;
    std::int32_t count1, count2;
    const char* message;
  };
  const Case cases[] = {
      // Nothing in the window.
      {__LINE__, 8, 4, 512, 1, 255, {}, 0, 0, "Pocet stvorcov = 0"},
      // Row 509 lies in a box of raster 8 but in none of raster 4.
      {__LINE__, 8, 4, 512, kSpot, kSpot, {{1, 509}}, 1, 0, "Pocet stvorcov = 0"},
      // 3/8 rounds to no box column, 3/4 to one.
      {__LINE__, 8, 4, 4, 0, 255, {}, 0, 127, "Pocet stvorcov = 0"},
      // A Region one column wide has no boxes.
      {__LINE__, 8, 4, 1, 0, 255, {}, 0, 0, "Pocet stvorcov = 0"},
      // ln(raster1 / raster2) = 0: no slope.
      {__LINE__, 8, 8, 512, 0, 255, {}, 4096, 4096, "Rovnake rastre"},
      // With nothing counted the empty count is reported first.
      {__LINE__, 8, 8, 512, 1, 255, {}, 0, 0, "Pocet stvorcov = 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    ClearImage();
    for (const Position& p : c.spots) WritePixel(p.column, p.row, kSpot);
    App().regionX2 = c.x2;
    SetWindow(c.low, c.high);
    SetRasterPair(c.raster1, c.raster2);
    std::vector<int> messageDelays;
    headless::SetWaitObserver([&](headless::WaitKind kind, int ms) {
      if (kind == headless::WaitKind::Delay && TextMismatch(450, 360, c.message, 15).empty()) messageDelays.push_back(ms);
    });

    MeasureDimension();
    headless::SetWaitObserver({});
    EXPECT_EQ(messageDelays, std::vector<int>{500});
    EXPECT_EQ(App().count1, c.count1);
    EXPECT_EQ(App().count2, c.count2);
    EXPECT_EQ(App().dimension, kUnchangedDimension);
    EXPECT_TRUE(AllColour(355, 152, 520, 195, 0)) << "results panel drawn";
    EXPECT_TRUE(AllColour(445, 355, 639, 380, 0)) << "message or status line left standing";
    EXPECT_EQ(ResultRecordCount(), 0);
  }
}

TEST(SetRastersTest, KeepsTheLargerFirstOrThePreviousPairAndAlwaysRedraws) {
  struct Case {
    int line;
    const char* keys;
    int raster1, raster2;
  };
  const Case cases[] = {
      {__LINE__, "4{Enter}16{Enter}", 16, 4},
      {__LINE__, "16{Enter}4{Enter}", 16, 4},
      {__LINE__, "8{Enter}8{Enter}", 8, 8},
      {__LINE__, "256{Enter}1{Enter}", 256, 1},
      // 0, an empty entry or a number out of range in either prompt keep the previous pair.
      {__LINE__, "0{Enter}16{Enter}", 32, 2},
      {__LINE__, "16{Enter}0{Enter}", 32, 2},
      {__LINE__, "{Enter}16{Enter}", 32, 2},
      {__LINE__, "300{Enter}16{Enter}", 32, 2},
      {__LINE__, "16{Enter}300{Enter}", 32, 2},
      {__LINE__, "257{Enter}0{Enter}", 32, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line << ": " << c.keys);
    HeadlessSession session(c.keys);
    SetRasterPair(32, 2);

    SetRasters();
    EXPECT_EQ(App().raster1, c.raster1);
    EXPECT_EQ(App().raster2, c.raster2);
    EXPECT_EQ(App().lastRaster1, c.raster1);
    EXPECT_EQ(App().lastRaster2, c.raster2);
    EXPECT_EQ(TextMismatch(440, 40, std::to_string(c.raster1) + "," + std::to_string(c.raster2), 15), "");
    // Both prompts have read their entries, whatever became of the first.
    EXPECT_THROW(ReadKey(), ProgramEnd);
  }
}

}  // namespace

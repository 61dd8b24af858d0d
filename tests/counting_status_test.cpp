#include "analysis/counting_status.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "analysis/box_count.h"
#include "core/app_state.h"
#include "image/image_store.h"
#include "screen/message_lines.h"
#include "tests/support/harness.h"

namespace {

// The status line after each box column of a count drawn box by box: box columns outer, box
// rows inner; "Pocitam" where column and row are both even, then cleared where both are
// multiples of 7. Entry k is the line after the first k columns.
std::vector<FlickerLeft> LineAfterEachColumn(int columns, int rows) {
  std::vector<FlickerLeft> after{FlickerLeft::Nothing};
  FlickerLeft line = FlickerLeft::Nothing;
  for (int i = 0; i < columns; ++i) {
    for (int j = 0; j < rows; ++j) {
      if (i % 2 == 0 && j % 2 == 0) line = FlickerLeft::Word;
      if (i % 7 == 0 && j % 7 == 0) line = FlickerLeft::Blank;
    }
    after.push_back(line);
  }
  return after;
}

TEST(CountingStatusTest, FlickerLeftAfterEveryColumnIsWhatTheBoxByBoxDrawingLeft) {
  struct Case {
    int line;
    int columns, rows;
  };
  const Case cases[] = {
      {__LINE__, 1, 1},      // box (0, 0) writes and clears at once
      {__LINE__, 3, 2},      // row 1 neither writes nor clears
      {__LINE__, 30, 3},     // row 2 writes after the clearing at row 0
      {__LINE__, 30, 8},     // row 7 clears in columns 7, 21 (odd) and 0, 14, 28 (even, after row 6)
      {__LINE__, 30, 15},    // row 14 writes and clears at once
      {__LINE__, 43, 16},    // row 15 does nothing after row 14
      {__LINE__, 64, 64},    // raster 8 over the whole image
      {__LINE__, 128, 127},  // raster 4
      {__LINE__, 511, 509},  // raster 1
      {__LINE__, 9, 0},      // no box rows: nothing is ever written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    const std::vector<FlickerLeft> expected = LineAfterEachColumn(c.columns, c.rows);
    int mismatches = 0;
    for (int done = 0; done <= c.columns; ++done) mismatches += FlickerAfterColumns(done, c.rows) != expected[done];
    EXPECT_EQ(mismatches, 0);
  }
}

constexpr const char* kEarlierText = "Iny text";

// What the status line shows now: "Pocitam", nothing, the text written before the count, or
// something else.
std::string StatusLine() {
  if (AllColour(445, 365, 639, 380, 0)) return "empty";
  if (TextMismatch(450, 370, "Pocitam", 15).empty()) return "Pocitam";
  if (TextMismatch(450, 370, kEarlierText, 15).empty()) return kEarlierText;
  return "something else";
}

std::string Expected(FlickerLeft left) {
  switch (left) {
    case FlickerLeft::Nothing: return kEarlierText;
    case FlickerLeft::Word: return "Pocitam";
    case FlickerLeft::Blank: return "empty";
  }
  return "";
}

TEST(CountingStatusTest, WheneverTheCountMayShowTheScreenTheStatusLineIsWhatTheBoxSequenceLeft) {
  struct Case {
    int line;
    int x1, y1, x2, y2;
    int raster;
    int fewestLooks;  // a count of the whole image looks more than once: it does not run in one piece
  };
  const Case cases[] = {
      {__LINE__, 1, 1, 512, 510, 1, 2},
      {__LINE__, 1, 1, 512, 510, 2, 2},
      {__LINE__, 1, 1, 512, 510, 8, 2},
      {__LINE__, 1, 1, 512, 510, 256, 2},
      {__LINE__, 7, 3, 100, 90, 3, 1},
      {__LINE__, 1, 1, 29, 60, 2, 1},
      {__LINE__, 1, 5, 512, 5, 1, 1},  // one row: no box rows, the line is left alone until the end
  };
  HeadlessSession session;
  std::mt19937 random(9);
  std::uniform_int_distribution<int> chance(0, 99);
  for (int column = 1; column <= kImageColumns; ++column)
    for (int row = 1; row <= kImageRows; ++row) WritePixel(column, row, chance(random) == 0 ? 200 : 0);
  App().filterLow = 200;
  App().filterHigh = 200;

  std::set<std::string> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    App().regionX1 = c.x1;
    App().regionY1 = c.y1;
    App().regionX2 = c.x2;
    App().regionY2 = c.y2;
    const BoxGrid grid = BoxGridFor(c.raster);
    const std::vector<FlickerLeft> expected = LineAfterEachColumn(grid.columns, grid.rows);
    ShowStatus(kEarlierText);

    int looks = 0, mismatches = 0, lastDone = 0;
    const std::int32_t count = CountBoxes(FilterWindowMask(), c.raster, [&](int columnsDone) {
      ++looks;
      EXPECT_GT(columnsDone, lastDone);
      lastDone = columnsDone;
      const std::string shown = StatusLine();
      seen.insert(shown);
      if (shown != Expected(expected[columnsDone])) {
        ++mismatches;
        ADD_FAILURE() << "after " << columnsDone << " box columns the status line holds " << shown;
      }
    });
    EXPECT_EQ(mismatches, 0);
    EXPECT_GE(looks, c.fewestLooks);
    EXPECT_EQ(lastDone, grid.columns) << "the last look comes after the last box column";
    EXPECT_EQ(StatusLine(), "empty");
    EXPECT_EQ(count, CountBoxes(c.raster));
  }
  EXPECT_EQ(seen, (std::set<std::string>{"Pocitam", "empty", kEarlierText})) << "every state of the line was met";
}

}  // namespace

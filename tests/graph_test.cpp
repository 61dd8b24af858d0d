#include "analysis/graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/real6.h"
#include "core/result_file.h"
#include "platform/keyboard.h"
#include "platform/video_memory.h"
#include "screen/graphics.h"
#include "tests/support/harness.h"

namespace {

using video::Page;

struct Point {
  int x, y;
};

Page VisiblePage() { return video::Vram().pages[0]; }

int PixelOf(const Page& page, int x, int y) { return page[y * video::kWidth + x]; }

// The two rectangles the graph covers.
bool Covered(int x, int y) {
  return (170 <= x && x <= 420 && 20 <= y && y <= 470) || (440 <= x && x <= 639 && 430 <= y && y <= 470);
}

// Fills the visible page with a pattern in which neighbouring pixels differ, so that anything
// not put back exactly shows.
void PaintPattern() {
  Page& page = video::Vram().pages[0];
  for (int y = 0; y < video::kHeight; ++y)
    for (int x = 0; x < video::kWidth; ++x) page[y * video::kWidth + x] = static_cast<std::uint8_t>((x * 7 + y * 3 + x * y) % 16);
}

// The first pixel inside (or outside) the covered rectangles where the pages differ, as text;
// empty when there is none.
std::string FirstChange(const Page& before, const Page& after, bool inside) {
  for (int y = 0; y < video::kHeight; ++y)
    for (int x = 0; x < video::kWidth; ++x)
      if (Covered(x, y) == inside && PixelOf(before, x, y) != PixelOf(after, x, y))
        return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
  return {};
}

std::string ChangeOutsideCoveredAreas(const Page& before, const Page& after) { return FirstChange(before, after, false); }

// Within half a pixel of the segment from p to q along its minor axis, and between its ends.
bool OnSegment(Point r, Point p, Point q) {
  const int dx = q.x - p.x, dy = q.y - p.y;
  if (std::abs(dx) >= std::abs(dy)) {
    if ((r.x - p.x) * (r.x - q.x) > 0) return false;
    return std::abs(p.y + static_cast<double>(dy) * (r.x - p.x) / dx - r.y) <= 0.5;
  }
  if ((r.y - p.y) * (r.y - q.y) > 0) return false;
  return std::abs(p.x + static_cast<double>(dx) * (r.y - p.y) / dy - r.x) <= 0.5;
}

// Checks that the colour-13 pixels of the covered areas form a dashed line from p to q: every
// one lies on the segment, there are gaps, and dashes reach both ends.
void ExpectDashedLine(const Page& page, Point p, Point q) {
  const int length = std::max(std::abs(q.x - p.x), std::abs(q.y - p.y)) + 1;
  int count = 0;
  bool nearStart = false, nearEnd = false;
  for (int y = 0; y < video::kHeight; ++y)
    for (int x = 0; x < video::kWidth; ++x) {
      if (!Covered(x, y) || PixelOf(page, x, y) != 13) continue;
      ++count;
      EXPECT_TRUE(OnSegment({x, y}, p, q)) << "(" << x << "," << y << ")";
      nearStart |= std::max(std::abs(x - p.x), std::abs(y - p.y)) < 16;
      nearEnd |= std::max(std::abs(x - q.x), std::abs(y - q.y)) < 16;
    }
  EXPECT_GT(count, length / 4);
  EXPECT_LT(count, length) << "dashed, not solid";
  EXPECT_TRUE(nearStart);
  EXPECT_TRUE(nearEnd);
}

// TextMismatch on a kept page instead of the visible one.
std::string TextMismatchOn(const Page& page, int x, int y, const std::string& text, int colour) {
  const Page visible = VisiblePage();
  video::Vram().pages[0] = page;
  std::string mismatch = TextMismatch(x, y, text, colour);
  video::Vram().pages[0] = visible;
  return mismatch;
}

int CountOn(const Page& page, int x1, int y1, int x2, int y2, int colour) {
  int count = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) count += PixelOf(page, x, y) == colour;
  return count;
}

void ExpectNoLine(const Page& page) {
  for (int y = 0; y < video::kHeight; ++y)
    for (int x = 0; x < video::kWidth; ++x) {
      if (Covered(x, y)) {
        ASSERT_NE(PixelOf(page, x, y), 13) << "(" << x << "," << y << ")";
      }
    }
}

// A circle of radius 2 around the screen point: its four extreme pixels in colour 15.
void ExpectPoint(const Page& page, Point c) {
  EXPECT_EQ(PixelOf(page, c.x - 2, c.y), 15) << c.x << "," << c.y;
  EXPECT_EQ(PixelOf(page, c.x + 2, c.y), 15) << c.x << "," << c.y;
  EXPECT_EQ(PixelOf(page, c.x, c.y - 2), 15) << c.x << "," << c.y;
  EXPECT_EQ(PixelOf(page, c.x, c.y + 2), 15) << c.x << "," << c.y;
}

using RecordBytes = std::string;

RecordBytes BytesOf(const Real6& lnR, const Real6& lnN) {
  RecordBytes bytes;
  for (std::uint8_t b : lnR) bytes.push_back(static_cast<char>(b));
  for (std::uint8_t b : lnN) bytes.push_back(static_cast<char>(b));
  return bytes;
}

RecordBytes BytesOf(double lnR, double lnN) { return BytesOf(EncodeReal6(lnR), EncodeReal6(lnN)); }

std::string Fixed(const char* format, double value) {
  char text[80];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// One measurement: rasters 8 and 4 with counts 1000 and 3000.
const std::vector<RecordBytes> kOneMeasurement = {BytesOf(std::log(8.0), std::log(1000.0)),
                                                  BytesOf(std::log(4.0), std::log(3000.0))};

// A headless session whose current result file GRAF.DAT holds the records, opened at its end as
// a selection leaves it, over a patterned screen. The screen at the first key wait is kept.
class GraphSession {
 public:
  GraphSession(const ScratchDirectory& directory, const std::vector<RecordBytes>& records, std::string_view keys)
      : session_(keys) {
    std::string bytes;
    for (const RecordBytes& record : records) bytes += record;
    directory.WriteFile("GRAF.DAT", bytes);
    OpenResultFile("GRAF.DAT");
    App().resultFileName = "GRAF.DAT";
    App().resultFileOpen = true;
    PaintPattern();
    before = VisiblePage();
    headless::SetWaitObserver([this](headless::WaitKind kind, int) {
      if (kind == headless::WaitKind::Key && waits++ == 0) shown = VisiblePage();
    });
  }
  Page before{};
  Page shown{};
  int waits = 0;

 private:
  HeadlessSession session_;
};

class GraphTest : public ::testing::Test {
 protected:
  ScratchDirectory directory_;
};

TEST_F(GraphTest, OneMeasurementShowsItsPointsEquationAndLine) {
  GraphSession graph(directory_, kOneMeasurement, "{Enter}");
  ShowGraph();
  const Page& shown = graph.shown;
  ExpectPoint(shown, {283, 154});
  ExpectPoint(shown, {255, 110});
  EXPECT_EQ(TextMismatchOn(graph.shown, 455, 440, "y = 10.20359-1.58496x", 15), "");
  EXPECT_EQ(TextMismatchOn(graph.shown, 455, 450, "Malo dat pre vypocet", 15), "");
  // a > 10: the line enters through the top edge; a / b < -5: it leaves through the right one.
  ExpectDashedLine(shown, {205, 30}, {400, 339});
}

TEST_F(GraphTest, DrawsFramesLabelsAndTicksInColour8OverColour2) {
  // A level line at ln N = 5.5 crosses no label and no tick.
  GraphSession graph(directory_, {BytesOf(1.0, 5.5), BytesOf(2.0, 5.5)}, "{Enter}");
  ShowGraph();
  video::Vram().pages[0] = graph.shown;  // the checks below read the visible page
  const auto outline = [](int x1, int y1, int x2, int y2) {
    return AllColour(x1, y1, x2, y1, 8) && AllColour(x1, y2, x2, y2, 8) && AllColour(x1, y1, x1, y2, 8) &&
           AllColour(x2, y1, x2, y2, 8);
  };
  EXPECT_TRUE(outline(171, 21, 419, 449));
  EXPECT_TRUE(outline(441, 431, 638, 469));
  EXPECT_TRUE(AllColour(200, 30, 200, 209, 8) && AllColour(200, 211, 200, 430, 8)) << "left edge of the plot box, where the line does not start";
  EXPECT_TRUE(AllColour(200, 30, 400, 30, 8)) << "top edge of the plot box";
  EXPECT_TRUE(AllColour(200, 430, 400, 430, 8)) << "bottom edge of the plot box";
  struct Text {
    int line;
    int x, y;
    const char* text;
  };
  const Text texts[] = {
      {__LINE__, 205, 35, "ln"}, {__LINE__, 226, 35, "N"},  {__LINE__, 365, 420, "ln"},
      {__LINE__, 386, 420, "R"}, {__LINE__, 380, 460, "ENTER"}, {__LINE__, 198, 438, "0"},
      {__LINE__, 358, 438, "4"}, {__LINE__, 398, 438, "5"}, {__LINE__, 175, 27, "10"},
      {__LINE__, 175, 67, " 9"}, {__LINE__, 175, 427, " 0"},
  };
  for (const Text& t : texts) {
    SCOPED_TRACE(t.line);
    EXPECT_EQ(TextMismatch(t.x, t.y, t.text, 8), "");
  }
  for (int k = 0; k <= 5; ++k) EXPECT_TRUE(AllColour(200 + 40 * k, 430, 200 + 40 * k, 435, 8)) << k;
  for (int k = 0; k <= 10; ++k) EXPECT_TRUE(AllColour(195, 30 + 40 * k, 200, 30 + 40 * k, 8)) << k;
  EXPECT_TRUE(AllColour(172, 22, 174, 400, 2)) << "inside the diagram frame";
  EXPECT_TRUE(AllColour(170, 450, 420, 457, 2)) << "below the diagram frame";
  EXPECT_TRUE(AllColour(442, 459, 637, 468, 2)) << "below the s line";
}

TEST_F(GraphTest, AnyKeyPutsBackExactlyTheScreenItCovered) {
  struct Case {
    int line;
    const char* keys;
  };
  const Case cases[] = {
      {__LINE__, "{Enter}"}, {__LINE__, "x"}, {__LINE__, "{PgDn}"}, {__LINE__, "{F1}"},
      {__LINE__, "{Left}"},  {__LINE__, "{Esc}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    GraphSession graph(directory_, kOneMeasurement, c.keys);
    gfx::SetColor(15);
    ShowGraph();
    EXPECT_EQ(ChangeOutsideCoveredAreas(graph.before, graph.shown), "") << "nothing drawn outside the covered areas";
    EXPECT_EQ(graph.shown[300 * video::kWidth + 180], 2) << "the areas were covered";
    EXPECT_TRUE(VisiblePage() == graph.before);
    EXPECT_EQ(QueuedKeyCount(), 0) << "no half of an extended key is left for the command loop";
    EXPECT_EQ(graph.waits, 1);
    EXPECT_EQ(ResultFilePosition(), 2) << "the file is left at its end";
    EXPECT_EQ(ResultRecordCount(), 2);
  }
}

TEST_F(GraphTest, LeavesColour13SolidFillInColour2AndSolidLines) {
  GraphSession graph(directory_, kOneMeasurement, "{Enter}");
  ShowGraph();
  EXPECT_EQ(gfx::GetColor(), 13);
  gfx::Bar(0, 0, 7, 7);
  EXPECT_TRUE(AllColour(0, 0, 7, 7, 2));
  gfx::Line(0, 10, 99, 10);
  EXPECT_TRUE(AllColour(0, 10, 99, 10, 13));
}

TEST_F(GraphTest, TwiceInARowGivesTheSamePicture) {
  GraphSession graph(directory_, kOneMeasurement, "{Enter}{Enter}");
  ShowGraph();
  const Page first = graph.shown;
  graph.waits = 0;
  ShowGraph();
  EXPECT_TRUE(graph.shown == first);
  EXPECT_EQ(directory_.ReadFile("GRAF.DAT"), kOneMeasurement[0] + kOneMeasurement[1]);
}

TEST_F(GraphTest, SeveralMeasurementsAgreeWithAnIndependentFit) {
  const std::vector<std::pair<int, int>> measurements = {{8, 1000}, {4, 3000}, {16, 420}, {8, 1150},
                                                         {4, 2900}, {2, 9000}, {32, 130}, {16, 400}};
  std::vector<RecordBytes> records;
  std::vector<double> xs, ys;
  for (const auto& [raster, count] : measurements) {
    const Real6 lnR = EncodeReal6(std::log(raster)), lnN = EncodeReal6(std::log(count));
    records.push_back(BytesOf(lnR, lnN));
    xs.push_back(DecodeReal6(lnR));
    ys.push_back(DecodeReal6(lnN));
  }
  // The fit from centred sums over the values as stored.
  const double n = xs.size();
  double meanX = 0, meanY = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) meanX += xs[i] / n, meanY += ys[i] / n;
  double cxx = 0, cxy = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) cxx += (xs[i] - meanX) * (xs[i] - meanX), cxy += (xs[i] - meanX) * (ys[i] - meanY);
  const double b = cxy / cxx, a = meanY - b * meanX;
  double ssr = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) ssr += std::pow(ys[i] - a - b * xs[i], 2);
  const double s = std::sqrt(ssr / (n - 2));

  GraphSession graph(directory_, records, "{Enter}");
  ShowGraph();
  EXPECT_EQ(TextMismatchOn(graph.shown, 455, 440, "y = " + Fixed("%.5f", a) + Fixed("%+.5f", b) + "x", 15), "");
  EXPECT_EQ(TextMismatchOn(graph.shown, 455, 450, "s = " + Fixed("%.8f", s), 15), "");
  EXPECT_EQ(ResultFilePosition(), 8);
}

TEST_F(GraphTest, LineWithoutADenominatorIsReportedInsteadOfDrawn) {
  struct Case {
    int line;
    std::vector<RecordBytes> records;
  };
  const Case cases[] = {
      {__LINE__, {BytesOf(std::log(8.0), 5.0)}},
      // The same ln R three times: rounding leaves the denominator a little off zero.
      {__LINE__, {BytesOf(std::log(8.0), 5.0), BytesOf(std::log(8.0), 6.0), BytesOf(std::log(8.0), 7.0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    GraphSession graph(directory_, c.records, "{Enter}");
    ShowGraph();
    EXPECT_EQ(TextMismatchOn(graph.shown, 455, 450, "Priamku nemozno urcit", 15), "");
    EXPECT_EQ(CountOn(graph.shown, 442, 432, 637, 449, 15), 0) << "no equation";
    ExpectNoLine(graph.shown);
    ExpectPoint(graph.shown, {283, 230});
    EXPECT_EQ(ResultFilePosition(), static_cast<std::int64_t>(c.records.size()));
    EXPECT_EQ(FirstChange(graph.before, VisiblePage(), true), "");
    EXPECT_EQ(FirstChange(graph.before, VisiblePage(), false), "");
  }
}

TEST_F(GraphTest, LinesThatRiseOrStayLevelAreDrawnInsideThePlotBox) {
  struct Case {
    int line;
    std::vector<RecordBytes> records;
    const char* equation;
    Point start, end;
  };
  const Case cases[] = {
      // y = 5: across the box at ln N = 5.
      {__LINE__, {BytesOf(1.0, 5.0), BytesOf(2.0, 5.0)}, "y = 5.00000+0.00000x", {200, 230}, {400, 230}},
      // y = 1 + 2x enters through the left edge and leaves through the top one at ln R = 4.5.
      {__LINE__, {BytesOf(1.0, 3.0), BytesOf(2.0, 5.0)}, "y = 1.00000+2.00000x", {200, 390}, {380, 30}},
      // y = -2 + 2x enters through the bottom edge at ln R = 1 and leaves through the right one.
      {__LINE__, {BytesOf(2.0, 2.0), BytesOf(3.0, 4.0)}, "y = -2.00000+2.00000x", {240, 430}, {400, 110}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    GraphSession graph(directory_, c.records, "{Enter}");
    ShowGraph();
    EXPECT_EQ(ChangeOutsideCoveredAreas(graph.before, graph.shown), "");
    ExpectDashedLine(graph.shown, c.start, c.end);
    EXPECT_EQ(TextMismatchOn(graph.shown, 455, 440, c.equation, 15), "");
  }
}

TEST_F(GraphTest, FallingLineThatMissesThePlotBoxIsNotDrawn) {
  // y = 20 - x stays above ln N = 10 all across the box.
  GraphSession graph(directory_, {BytesOf(1.0, 19.0), BytesOf(2.0, 18.0)}, "{Enter}");
  ShowGraph();
  ExpectNoLine(graph.shown);
  EXPECT_EQ(ChangeOutsideCoveredAreas(graph.before, graph.shown), "");
  EXPECT_EQ(TextMismatchOn(graph.shown, 455, 440, "y = 20.00000-1.00000x", 15), "");
}

TEST_F(GraphTest, HugeValuesAreCutOffAndStillEnterTheFit) {
  const Real6 largest = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
  const Real6 mostNegative = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  std::vector<RecordBytes> records = kOneMeasurement;
  records.push_back(BytesOf(1e38, 1e38));
  records.push_back(BytesOf(largest, mostNegative));
  records.push_back(BytesOf(mostNegative, largest));
  records.push_back(BytesOf(-1e38, 3.0));
  GraphSession graph(directory_, records, "{Enter}");
  ShowGraph();
  EXPECT_EQ(ChangeOutsideCoveredAreas(graph.before, graph.shown), "");
  ExpectPoint(graph.shown, {283, 154});
  ExpectPoint(graph.shown, {255, 110});
  EXPECT_GT(CountOn(graph.shown, 442, 432, 637, 468, 15), 0) << "the results are written";
  EXPECT_TRUE(VisiblePage() == graph.before);
  EXPECT_EQ(ResultFilePosition(), 6);
}

TEST_F(GraphTest, PointOnTheLeftEdgeIsCutOffByThePlotBox) {
  // Raster 1 gives ln R = 0.
  GraphSession graph(directory_, {BytesOf(0.0, 5.0), BytesOf(1.0, 4.0)}, "{Enter}");
  ShowGraph();
  const Page& shown = graph.shown;
  EXPECT_EQ(PixelOf(shown, 202, 230), 15);
  EXPECT_EQ(PixelOf(shown, 200, 228), 15);
  EXPECT_EQ(PixelOf(shown, 200, 232), 15);
  for (int y = 226; y <= 234; ++y)
    for (int x = 196; x <= 199; ++x) EXPECT_NE(PixelOf(shown, x, y), 15) << x << "," << y;
}

TEST_F(GraphTest, EmptyFileGivesOnlyItsMessage) {
  // No key is scripted: a key read would end the program.
  GraphSession graph(directory_, {}, "");
  gfx::SetFillPattern(gfx::kEmptyFill, 0);
  gfx::Bar(445, 355, 639, 370);  // a clear message line to read the message from
  graph.before = VisiblePage();
  std::vector<std::string> messages;
  headless::SetWaitObserver([&](headless::WaitKind kind, int ms) {
    ASSERT_EQ(kind, headless::WaitKind::Delay);
    messages.push_back(TextMismatch(450, 360, "Prazdny datovy subor", 15) + "/" + std::to_string(ms));
    EXPECT_EQ(FirstChange(graph.before, VisiblePage(), true), "") << "nothing covered";
  });
  ShowGraph();
  EXPECT_EQ(messages, std::vector<std::string>{"/500"});
}

}  // namespace

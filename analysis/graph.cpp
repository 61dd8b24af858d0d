#include "analysis/graph.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "analysis/graph_style.h"
#include "measure/least_squares.h"
#include "core/result_file.h"
#include "platform/keyboard.h"
#include "platform/program_end.h"
#include "screen/graphics.h"
#include "screen/layout.h"
#include "screen/saved_area.h"
#include "screen/message_lines.h"
#include "screen/text_format.h"

namespace {

// The plot box: ln R 0..5 across and ln N 0..10 upwards at 40 pixels a unit, the origin at its
// lower left corner.
constexpr int kBoxLeft = 200, kBoxTop = 30, kBoxRight = 400, kBoxBottom = 430;
constexpr int kBoxWidth = kBoxRight - kBoxLeft;
constexpr int kBoxHeight = kBoxBottom - kBoxTop;
constexpr double kPixelsPerUnit = 40;


void DrawFramesAndAxes() {
  gfx::SetColor(kGraphFrameColour);
  gfx::Rectangle(kDiagramFrame.x1, kDiagramFrame.y1, kDiagramFrame.x2, kDiagramFrame.y2);
  gfx::Rectangle(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  gfx::Rectangle(441, 431, 638, 469);
  gfx::OutTextXY(205, 35, "ln");
  gfx::OutTextXY(226, 35, "N");
  gfx::OutTextXY(365, 420, "ln");
  gfx::OutTextXY(386, 420, "R");
  gfx::OutTextXY(380, 460, "ENTER");
  for (int k = 0; k <= 5; ++k) {
    gfx::Line(kBoxLeft + 40 * k, kBoxBottom, kBoxLeft + 40 * k, kBoxBottom + 5);
    gfx::OutTextXY(198 + 40 * k, 438, IntText(k));
  }
  for (int k = 0; k <= 10; ++k) {
    gfx::Line(kBoxLeft - 5, kBoxTop + 40 * k, kBoxLeft, kBoxTop + 40 * k);
    gfx::OutTextXY(175, 27 + 40 * k, IntTextWidth(10 - k, 2));
  }
}

// A value in pixels rounded to the nearest whole pixel, halves away from zero. Values beyond
// [lo, hi] are brought to the bound; callers choose bounds that lie outside what is drawn, so
// that a far-away value stays invisible instead of overflowing.
int NearestPixel(double pixels, int lo, int hi) { return static_cast<int>(RoundHalfAway(pixels, lo, hi)); }

// First pass: a circle for every record, cut off at the edges of the plot box, and the sums of
// the fit. Far-away points still enter the sums.
FitSums PlotPoints(const GraphRecordScan& scan) {
  const gfx::ViewPort saved = gfx::GetViewSettings();
  gfx::SetViewPort(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, true);
  constexpr int kOutside = kGraphPointRadius + 1;
  FitSums sums;
  // A circle drawn again at the same centre changes nothing (it is copied in the one colour
  // through the same clipping), so each centre is drawn once: a file of millions of records
  // has only some thousand places to show them.
  constexpr int kAcross = kBoxWidth + 2 * kOutside + 1, kUp = kBoxHeight + 2 * kOutside + 1;
  std::vector<bool> drawn(kAcross * kUp, false);
  scan(-1, [&](std::span<const ResultRecord> records) {
    for (const ResultRecord& record : records) {
      const int across = NearestPixel(kPixelsPerUnit * record.lnR, -kOutside, kBoxWidth + kOutside);
      const int up = NearestPixel(kPixelsPerUnit * record.lnN, -kOutside, kBoxHeight + kOutside);
      const int place = (across + kOutside) * kUp + up + kOutside;
      if (!drawn[place]) {
        drawn[place] = true;
        gfx::Circle(across, kBoxHeight - up, kGraphPointRadius);
      }
      AddPoint(sums, record.lnR, record.lnN);
    }
  });
  gfx::SetViewPort(saved.x1, saved.y1, saved.x2, saved.y2, saved.clip);
  return sums;
}

// Second pass, over the records of the first: the sum of squared residuals.
double SumOfSquaredResiduals(const GraphRecordScan& scan, const FittedLine& line, std::int64_t records) {
  double ssr = 0;
  scan(records, [&](std::span<const ResultRecord> block) {
    for (const ResultRecord& record : block) ssr = ssr + SquaredResidual(line, record.lnR, record.lnN);
  });
  return ssr;
}

struct Point {
  int x = 0, y = 0;
};

bool InBox(Point p) { return kBoxLeft <= p.x && p.x <= kBoxRight && kBoxTop <= p.y && p.y <= kBoxBottom; }

// Where the line y = a + b x meets each edge of the plot box (extended), rounded as the graph
// always has. A meeting point far off the box is brought to just outside it.
int LeftEdgeY(double a) { return kBoxBottom - NearestPixel(a * 40, -1, kBoxHeight + 1); }
int RightEdgeY(double a, double b) { return kBoxBottom - NearestPixel((b * 5 + a) * 40, -1, kBoxHeight + 1); }
int TopEdgeX(double a, double b) { return kBoxLeft + NearestPixel(((10 - a) * 40) / b, -1, kBoxWidth + 1); }
int BottomEdgeX(double a, double b) { return kBoxLeft + NearestPixel(((-a) * 40) / b, -1, kBoxWidth + 1); }

// The part of the fitted line inside the plot box, from where it enters to where it leaves;
// empty when the line misses the box. A falling line enters through the left edge, or the top
// edge when a lies above 10, and leaves through the bottom edge where it reaches ln N = 0, or
// the right edge when that lies at ln R = 5 or beyond. A rising line is the mirror image, and a
// level one runs from the left edge to the right edge. Nothing outside the box is drawn, so the
// line never reaches the screen beyond the areas that are put back.
std::optional<std::pair<Point, Point>> VisiblePart(const FittedLine& line) {
  const double a = line.a, b = line.b;
  Point start{kBoxLeft, LeftEdgeY(a)};
  Point end{kBoxRight, start.y};
  if (b < 0) {
    if (a > 10) start = {TopEdgeX(a, b), kBoxTop};
    end = a / b <= -5 ? Point{kBoxRight, RightEdgeY(a, b)} : Point{BottomEdgeX(a, b), kBoxBottom};
  } else if (b > 0) {
    if (a < 0) start = {BottomEdgeX(a, b), kBoxBottom};
    end = (10 - a) / b >= 5 ? Point{kBoxRight, RightEdgeY(a, b)} : Point{TopEdgeX(a, b), kBoxTop};
  }
  if (!InBox(start) || !InBox(end)) return std::nullopt;
  return std::pair{start, end};
}

void DrawFittedLine(const std::optional<FittedLine>& line) {
  gfx::SetLineStyle(gfx::LineStyle::Dashed, 0, 0);
  gfx::SetColor(kGraphLineColour);
  if (const auto part = line ? VisiblePart(*line) : std::nullopt) {
    gfx::MoveTo(part->first.x, part->first.y);
    gfx::LineTo(part->second.x, part->second.y);
  }
  gfx::SetLineStyle(gfx::LineStyle::Solid, 0, 0);
}

}  // namespace

void DrawGraph(const GraphRecordScan& scan) {
  gfx::SetFillPattern(gfx::kSolidFill, kGraphBackgroundColour);
  gfx::Bar(kDiagramArea.x1, kDiagramArea.y1, kDiagramArea.x2, kDiagramArea.y2);
  gfx::Bar(kFitFiguresArea.x1, kFitFiguresArea.y1, kFitFiguresArea.x2, kFitFiguresArea.y2);
  DrawFramesAndAxes();
  gfx::SetColor(kGraphTextColour);
  const FitSums sums = PlotPoints(scan);

  std::optional<FittedLine> line = FitLine(sums);
  std::optional<double> s;
  if (line) {
    s = ResidualDeviation(SumOfSquaredResiduals(scan, *line, sums.n), sums.n);
    if (s && !std::isfinite(*s)) line.reset();
  }
  if (line) {
    gfx::OutTextXY(455, 440, EquationText(*line));
    gfx::OutTextXY(455, 450, s ? "s = " + RealText(*s, 2, 8) : "Malo dat pre vypocet");
  } else {
    gfx::OutTextXY(455, 450, "Priamku nemozno urcit");
  }
  DrawFittedLine(line);
}

void ShowGraph() {
  if (ResultRecordCount() == 0) return ShowMessage("Prazdny datovy subor", kMessageMs);
  // The two areas do not overlap, so saving both before covering either is the same as saving
  // and covering each in turn.
  const SavedArea diagram(kDiagramArea);
  const SavedArea results(kFitFiguresArea);
  // Each scan of the open file leaves it positioned at its end.
  DrawGraph(ScanResultRecords);
  ReadWholeKey();  // any key ends the wait
  diagram.PutBack();
  results.PutBack();
}

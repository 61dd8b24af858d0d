/*
 * Draws curves of values over time on a canvas of fixed size, with D on the left axis, mu on the
 * right and time below. SeriesScaleFor first finds one range for all the drawn curves, and the
 * axes and marks then get their pixels through its Column, Row and MuRow. DrawSeriesPicture paints
 * from back to front: grid and labels, lines and error bars, marks, frame, legend. Times are read
 * as seconds since 1970 when the table has dates, and as plain numbers otherwise. Curves beyond
 * the number of window colours are left out of scale, drawing and legend alike.
 */
#include "analysis/series_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "analysis/axis_ticks.h"
#include "analysis/selection_palette.h"

namespace {

constexpr Rgb kWhite{255, 255, 255}, kMuGrey{0x80, 0x80, 0x80}, kGridGrey{0xE0, 0xE0, 0xE0};
constexpr int kText = 2;  // glyphs of 16 pixels
constexpr int kLine = 24;

// The civil date and time of seconds since 1970 (UTC).
struct Civil {
  std::int64_t year;
  int month, day, hour, minute, second;
};

// Counts days from 1 March of the year 0 in eras of 400 years, which always have 146097 days. With
// the year starting in March a leap day falls at its end and does not shift the months. For 0
// seconds: era 4, year 369 of the era, day 306, month index 10, which is 1 January 1970.
Civil CivilOf(double seconds) {
  const auto whole = static_cast<std::int64_t>(std::floor(seconds));
  // Rounds down for times before 1970 as well: -1 gives day -1, and the seconds within the day
  // become 86399, that is 23:59:59.
  std::int64_t days = whole >= 0 ? whole / 86400 : -((-whole + 86399) / 86400);
  const std::int64_t inDay = whole - days * 86400;
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  // Takes the leap days passed so far out of the day number, so that dividing by 365 gives the
  // year of the era, 0 to 399.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // The month counted from March as 0; 10 and 11 are January and February, which belong to the
  // next civil year. That is why the year gets 1 more below.
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2), month, day, static_cast<int>(inDay / 3600), static_cast<int>(inDay / 60 % 60),
          static_cast<int>(inDay % 60)};
}

// The steps of a time axis, in seconds: round units of the clock and the calendar.
constexpr std::array<double, 19> kTimeSteps = {1,    2,     5,     10,    15,    30,    60,     120,    300,   600,
                                               900,  1800,  3600,  7200,  10800, 21600, 43200,  86400,  172800};

// Takes the first step that cuts the span into at most `most` parts: two hours with most = 8 give
// 900 seconds. Beyond the table the step is chosen in days, so that ticks do not fall on odd
// fractions of a day.
double TimeStep(double span, int most) {
  for (const double step : kTimeSteps)
    if (span / step <= most) return step;
  return TickStep(span / 86400, most) * 86400;
}

// A tick's time: the day alone for steps of days (with the year for spans of a year or more), the
// day and the minute below that, the clock's seconds below a minute.
std::string TimeText(double t, double step, double span) {
  const Civil c = CivilOf(t);
  char text[40];
  if (step >= 86400 && span >= 365 * 86400.0)
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(c.year), c.month, c.day);
  else if (step >= 86400) std::snprintf(text, sizeof text, "%02d-%02d", c.month, c.day);
  else if (step >= 60) std::snprintf(text, sizeof text, "%02d-%02d %02d:%02d", c.month, c.day, c.hour, c.minute);
  else std::snprintf(text, sizeof text, "%02d:%02d:%02d", c.hour, c.minute, c.second);
  return text;
}

std::string FullDateText(double t) {
  const Civil c = CivilOf(t);
  char text[40];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d", static_cast<long long>(c.year), c.month, c.day,
                c.hour, c.minute, c.second);
  return text;
}

void Square(ColourCanvas& canvas, int x, int y, int half, Rgb colour) { canvas.Fill(x - half, y - half, x + half, y + half, colour); }

void CentredText(ColourCanvas& canvas, int x, int y, const std::string& text) {
  canvas.Text(x - ColourCanvas::TextWidth(text, kText) / 2, y, text, kBlack, kText);
}

void DrawTimeAxis(const SeriesTable& table, const SeriesScale& s, ColourCanvas& canvas) {
  // How many labels of this width fit along the axis with 40 pixels between them.
  const auto mostFor = [](const char* label) {
    return (SeriesScale::kRight - SeriesScale::kLeft) / (ColourCanvas::TextWidth(label, kText) + 40);
  };
  const double span = s.t1 - s.t0;
  double step = table.dates ? TimeStep(span, mostFor("00-00 00:00")) : TickStep(span, mostFor("-0.00000"));
  // Steps of days have shorter labels, and room for more of them.
  const char* dayLabel = span >= 365 * 86400.0 ? "0000-00-00" : "00-00";
  // The second choice may find a finer step, but not below a day: the clock labels that go with
  // such steps are wider than the room counted here.
  if (table.dates && step >= 86400) step = std::max(86400.0, TimeStep(span, mostFor(dayLabel)));
  for (const double t : TickValues(s.t0, s.t1, step)) {
    const int x = s.Column(t);
    canvas.Line(x, SeriesScale::kTop + 1, x, SeriesScale::kBottom - 1, kGridGrey);
    canvas.Line(x, SeriesScale::kBottom, x, SeriesScale::kBottom + 6, kBlack);
    CentredText(canvas, x, SeriesScale::kBottom + 12, table.dates ? TimeText(t, step, span) : TickText(t, step));
  }
  // The title names the earliest point itself, since s.t0 lies before it by the spare room at the
  // edge.
  double first = INFINITY;
  for (const SeriesCurve& curve : table.curves)
    for (const SeriesPoint& p : curve.points) first = std::min(first, p.time);
  const std::string title = table.dates ? table.timeColumn + " (UTC), the first " + FullDateText(first) : table.timeColumn;
  CentredText(canvas, (SeriesScale::kLeft + SeriesScale::kRight) / 2, SeriesScale::kBottom + 12 + kLine + 6, title);
}

void DrawValueAxes(const SeriesScale& s, ColourCanvas& canvas) {
  // One tick for about every 60 pixels of height.
  const int most = (SeriesScale::kBottom - SeriesScale::kTop) / 60;
  const double step = TickStep(s.d1 - s.d0, most);
  for (const double d : TickValues(s.d0, s.d1, step)) {
    const int y = s.Row(d);
    canvas.Line(SeriesScale::kLeft + 1, y, SeriesScale::kRight - 1, y, kGridGrey);
    canvas.Line(SeriesScale::kLeft - 6, y, SeriesScale::kLeft, y, kBlack);
    const std::string label = TickText(d, step);
    canvas.Text(SeriesScale::kLeft - 10 - ColourCanvas::TextWidth(label, kText), y - 8, label, kBlack, kText);
  }
  canvas.Text(SeriesScale::kLeft - 10 - ColourCanvas::TextWidth("D", kText), SeriesScale::kTop - 32, "D", kBlack, kText);
  // The mu axis is fixed at 0 to 1 in fifths and does not depend on the data. Its labels have the
  // grey of the mu marks.
  for (int k = 0; k <= 5; ++k) {
    const double mu = k / 5.0;
    const int y = s.MuRow(mu);
    canvas.Line(SeriesScale::kRight, y, SeriesScale::kRight + 6, y, kBlack);
    canvas.Text(SeriesScale::kRight + 10, y - 8, TickText(mu, 0.2), kMuGrey, kText);
  }
  canvas.Text(SeriesScale::kRight + 10, SeriesScale::kTop - 32, "mu", kMuGrey, kText);
}

}  // namespace

int SeriesScale::Column(double t) const {
  // Needs t1 above t0, and Row likewise d1 above d0; SeriesScaleFor widens a range that has no
  // length.
  return kLeft + static_cast<int>(std::lround((t - t0) / (t1 - t0) * (kRight - kLeft)));
}
int SeriesScale::Row(double d) const {
  return kBottom - static_cast<int>(std::lround((d - d0) / (d1 - d0) * (kBottom - kTop)));
}
int SeriesScale::MuRow(double mu) const { return kBottom - static_cast<int>(std::lround(mu * (kBottom - kTop))); }

SeriesScale SeriesScaleFor(const SeriesTable& table) {
  double tLow = INFINITY, tHigh = -INFINITY, dLow = INFINITY, dHigh = -INFINITY;
  for (std::size_t c = 0; c < std::min(table.curves.size(), kMostColouredWindows); ++c)
    for (const SeriesPoint& p : table.curves[c].points) {
      tLow = std::min(tLow, p.time);
      tHigh = std::max(tHigh, p.time);
      // The range takes in the ends of the error bars, so they stay inside the frame. A point
      // without an error counts with its value alone.
      const double error = p.dError.value_or(0);
      dLow = std::min(dLow, p.d - error);
      dHigh = std::max(dHigh, p.d + error);
    }
  // One time, or one D, is given a span of its own to lie in the middle of, wide enough to tell
  // its ends apart whatever the size of the number.
  const auto widen = [](double& low, double& high, double half) {
    // The share of the number's size matters for dates: a single time of 1.7e9 seconds gets 1.7e6
    // seconds on each side, about 20 days, not just 3600. A single D of 1.5 gets 0.05 and spans
    // 1.45 to 1.55.
    const double spare = std::max(half, std::abs(low) * 1e-3);
    low -= spare;
    high += spare;
  };
  if (!(tHigh - tLow > 0)) widen(tLow, tHigh, table.dates ? 3600 : 1);
  if (!(dHigh - dLow > 0)) widen(dLow, dHigh, 0.05);
  // A twentieth of the range is added at each end to keep the outermost marks off the frame: 1.45
  // to 1.55 becomes 1.445 to 1.555.
  const double tSpare = (tHigh - tLow) / 20, dSpare = (dHigh - dLow) / 20;
  return {tLow - tSpare, tHigh + tSpare, dLow - dSpare, dHigh + dSpare};
}

ColourCanvas DrawSeriesPicture(const SeriesTable& table) {
  ColourCanvas canvas(kSeriesWidth, kSeriesHeight, kWhite);
  const SeriesScale s = SeriesScaleFor(table);
  DrawTimeAxis(table, s, canvas);
  DrawValueAxes(s, canvas);
  const std::size_t curves = std::min(table.curves.size(), kMostColouredWindows);
  // mu belongs to the image's region, the same for each of its windows: drawn once an image.
  std::vector<std::pair<int, int>> muMarks;
  for (std::size_t c = 0; c < curves; ++c)
    for (const SeriesPoint& p : table.curves[c].points)
      if (p.mu) muMarks.emplace_back(s.Column(p.time), s.MuRow(*p.mu));
  // std::unique drops only equal neighbours, so the marks must be sorted first. They are compared
  // as pixels, so marks that would cover each other exactly count as one.
  std::sort(muMarks.begin(), muMarks.end());
  muMarks.erase(std::unique(muMarks.begin(), muMarks.end()), muMarks.end());
  for (std::size_t c = 0; c < curves; ++c) {
    const Rgb colour = kWindowColours[c];
    const std::vector<SeriesPoint>& points = table.curves[c].points;
    // Points are joined in the order in which the table holds them; a curve of one point has no
    // line.
    for (std::size_t k = 1; k < points.size(); ++k)
      canvas.Line(s.Column(points[k - 1].time), s.Row(points[k - 1].d), s.Column(points[k].time), s.Row(points[k].d), colour);
    for (const SeriesPoint& p : points) {
      const int x = s.Column(p.time);
      if (p.dError) {
        const int top = s.Row(p.d + *p.dError), bottom = s.Row(p.d - *p.dError);
        canvas.Line(x, top, x, bottom, colour);
        canvas.Line(x - 4, top, x + 4, top, colour);
        canvas.Line(x - 4, bottom, x + 4, bottom, colour);
      }
    }
  }
  // The marks over the lines: mu's, then each window's.
  for (const auto& [x, y] : muMarks) Square(canvas, x, y, 2, kMuGrey);
  // A pass of its own after all the lines, so that a later curve's line does not run over an
  // earlier curve's marks.
  for (std::size_t c = 0; c < curves; ++c)
    for (const SeriesPoint& p : table.curves[c].points) Square(canvas, s.Column(p.time), s.Row(p.d), 4, kWindowColours[c]);
  canvas.Frame(SeriesScale::kLeft, SeriesScale::kTop, SeriesScale::kRight, SeriesScale::kBottom, kBlack);
  // Leaves room for the tick labels and the axis title, which ends 58 pixels below the frame; the
  // legend starts at 76.
  int y = SeriesScale::kBottom + 12 + 2 * kLine + 16;
  for (std::size_t c = 0; c < curves; ++c) {
    // Two entries a row, 480 pixels apart. y moves on after the second, so the third entry starts
    // a new row.
    const int x = SeriesScale::kLeft + static_cast<int>(c % 2) * 480;
    Square(canvas, x + 8, y + 8, 6, kWindowColours[c]);
    canvas.Text(x + 24, y, table.curves[c].window + " (" + std::to_string(table.curves[c].points.size()) + ")", kBlack, kText);
    if (c % 2 == 1) y += kLine;
  }
  // An odd number of curves leaves the last row half filled and y still on it; without this step
  // the mu line would be written over that entry.
  if (curves % 2 == 1) y += kLine;
  Square(canvas, SeriesScale::kLeft + 8, y + 8, 2, kMuGrey);
  canvas.Text(SeriesScale::kLeft + 24, y, "mu of the region's centre (right axis); bars: d_se", kBlack, kText);
  return canvas;
}

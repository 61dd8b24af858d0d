#pragma once

#include "analysis/series_table.h"
#include "screen/colour_canvas.h"

// The picture of D over time of a series (series_table.h), 1200 x 800 on white: each window's
// points (a filled square of 9 x 9 pixels centred on the point) joined by a line, with its
// standard error as a bar, in the window's colour (selection_palette.h), at most
// kMostColouredWindows windows; mu of each image as a grey square of 5 x 5 pixels against the
// axis on the right (0 to 1); the times along the bottom, dates in UTC; a legend below.

inline constexpr int kSeriesWidth = 1200, kSeriesHeight = 800;

// Where the picture puts a point: times t0..t1 across the plot box, D d0..d1 up it, mu 0..1 up
// it. The ranges hold every point and error bar with a twentieth of their span to spare.
struct SeriesScale {
  double t0 = 0, t1 = 1, d0 = 0, d1 = 1;
  static constexpr int kLeft = 120, kTop = 50, kRight = 1080, kBottom = 600;
  int Column(double t) const;
  int Row(double d) const;
  int MuRow(double mu) const;
};

SeriesScale SeriesScaleFor(const SeriesTable& table);

ColourCanvas DrawSeriesPicture(const SeriesTable& table);

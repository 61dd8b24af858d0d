#pragma once

#include <span>
#include <vector>

#include "image/solar_coordinates.h"
#include "measure/spherical_area.h"

// The area on the solar sphere (radius RSUN_REF) of the pixels of an image plane, seen through
// the frame's world coordinates from the observer at DSUN_OBS: each pixel the spherical
// quadrilateral of its four corners' points. A corner's point is found once for the pixels that
// share it, provided the rows are asked for one after another (up or down): the corner lines of
// the last rows are kept, over the columns covered (a feature's box, say).
class SpherePixelAreas {
 public:
  // `rowsFromBottom`: the source numbers its rows from the bottom, as the world coordinates do.
  // The columns to cover are given by Cover before the first row is asked for.
  SpherePixelAreas(const SolarCoordinates& coordinates, int height, bool rowsFromBottom);

  // Keeps corners for the columns first..last alone from now on, forgetting those found.
  void Cover(int first, int last);
  int FirstColumn() const { return first_; }

  // A run of pixels of a row: columns first..last.
  struct Span {
    int first = 0, last = 0;
  };
  // The areas in square metres of the pixels of a row's runs (the plane's 0-based row, row 0 at
  // the top; the runs in column order, apart, within the columns covered): element `column -
  // first` for each column of the runs, `first` the first column covered; NaN where a corner's
  // line of sight misses the sphere or the frame gives no geometry. The other elements hold
  // nothing of use. The corners of all the runs are found at once (WCSLIB sets up its work once a
  // call).
  std::span<const double> RowAreas(int row, std::span<const Span> runs);

 private:
  // The corners of a line (between plane rows L - 1 and L, kept in slot L mod 3), NaN where the
  // line of sight misses the sphere: corner c is found when foundFor[c] is L, so that a slot
  // passes to a later line without being cleared.
  struct CornerLine {
    std::vector<measure::SpherePoint> points;
    std::vector<int> foundFor;
  };

  // The line's corners over the runs' columns, each found once.
  const CornerLine& Line(int line, std::span<const Span> runs);
  // The corner in the source's numbering: half a pixel before the centre of pixel (column, line).
  FitsPixel CornerPixel(int column, int line) const;

  const SolarCoordinates& coordinates_;
  int height_ = 0;
  int first_ = 0;  // the first column covered
  bool rowsFromBottom_ = false;
  bool known_ = false;
  CornerLine lines_[3];
  std::vector<double> areas_;
  // The batch of corners not found before, kept for its memory.
  std::vector<int> batchColumns_;
  std::vector<FitsPixel> batchPixels_;
  std::vector<std::optional<HeliocentricPoint>> batchPoints_;
};

#pragma once

#include <optional>
#include <span>
#include <vector>

#include "image/solar_coordinates.h"
#include "measure/spherical_area.h"

// The area on the solar sphere (radius RSUN_REF) of the pixels of an image plane, seen through
// the frame's world coordinates from the observer at DSUN_OBS: each pixel the spherical
// quadrilateral of its four corners' points. A corner's point is found once for the pixels that
// share it, provided the pixels are asked for a row at a time, the rows one after another (up or
// down): the corner lines of the last rows are kept.
class SpherePixelAreas {
 public:
  // `rowsFromBottom`: the source numbers its rows from the bottom, as the world coordinates do.
  SpherePixelAreas(const SolarCoordinates& coordinates, int width, int height, bool rowsFromBottom);

  // Whether the frame gives the geometry at all (world coordinates and DSUN_OBS).
  bool Known() const { return known_; }

  // A run of pixels of a row: columns first..last.
  struct Span {
    int first = 0, last = 0;
  };
  // Finds the corners of the pixels of a row's runs all at once (WCSLIB sets up its work once a
  // call); At finds a corner not found before by itself.
  void Prepare(int row, std::span<const Span> runs);

  // The area in square metres of the pixel at the plane's 0-based column and row (row 0 at the
  // top); empty where a corner's line of sight misses the sphere.
  std::optional<double> At(int column, int row);

 private:
  // The corners of a line (between plane rows L - 1 and L, kept in slot L mod 3), found as they
  // are asked for: corner c is found when foundFor[c] is L, so that a slot passes to a later line
  // without being cleared.
  struct CornerLine {
    std::vector<std::optional<measure::SpherePoint>> points;
    std::vector<int> foundFor;
  };

  CornerLine& Line(int line);
  // The corner in the source's numbering: half a pixel before the centre of pixel (column, line).
  FitsPixel CornerPixel(int column, int line) const;
  const std::optional<measure::SpherePoint>& Corner(int column, int line);

  const SolarCoordinates& coordinates_;
  int width_ = 0, height_ = 0;
  bool rowsFromBottom_ = false;
  bool known_ = false;
  CornerLine lines_[3];
  // The batch of Prepare, kept for its memory.
  std::vector<int> batchColumns_;
  std::vector<FitsPixel> batchPixels_;
  std::vector<std::optional<HeliocentricPoint>> batchPoints_;
};

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outcome.h"

// A series of measurements as `korvalumetrika count --format csv` writes it for many images:
// one point for each image and window (the fit repeats on each raster's row), at the time of a
// date column, with D, its standard error and the region's mu.

struct SeriesPoint {
  double time = 0;  // seconds since 1970-01-01T00:00:00 UTC, or the column's number
  double d = 0;
  std::optional<double> dError, mu;
};

// The points of one window (its kind and bounds), in the order of the file.
struct SeriesCurve {
  std::string window;  // "relative 0..0.65"
  std::vector<SeriesPoint> points;
};

struct SeriesTable {
  std::string timeColumn;
  bool dates = true;  // the times are dates, not plain numbers
  std::vector<SeriesCurve> curves;
  std::size_t skipped = 0;  // images and windows left out: no time or no D
};

// The fields of one CSV record: commas separate them, a field in double quotes may hold commas,
// line breaks and doubled quotes. `at` moves past the record and its line end.
std::vector<std::string> CsvRecord(std::string_view text, std::size_t* at);

// A date of the forms FITS headers write, as seconds since 1970 (UTC; a time scale written after
// it, as T_OBS's _TAI, is not applied): 2014-03-29T23:59:59.81 (with a T or a blank, an optional Z,
// or without the time), and 2014.03.29_23:59:59.81_TAI. Nothing for any other text.
std::optional<double> DateSeconds(std::string_view text);

// The series of count's CSV text, the times from `timeColumn` (dates, else numbers). Fails when
// the text has no header with the columns it needs or no point of a time and a D.
Outcome<SeriesTable> ReadSeriesTable(std::string_view text, const std::string& timeColumn);

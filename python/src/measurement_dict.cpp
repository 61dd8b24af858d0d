#include "measurement_dict.h"

#include <pybind11/numpy.h>

#include <cmath>
#include <limits>
#include <vector>

#include "count/count_columns.h"
#include "count/warning_line.h"

namespace py = pybind11;

namespace {

py::object ValueOf(const CountCell& cell) {
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) return py::int_(*whole);
  if (const auto* real = std::get_if<double>(&cell)) return std::isfinite(*real) ? py::object(py::float_(*real)) : py::none();
  if (const auto* text = std::get_if<std::string>(&cell)) return py::str(*text);
  if (const auto* texts = std::get_if<CountTexts>(&cell)) {
    py::list items;
    for (const std::string& t : *texts) items.append(py::str(t));
    return items;
  }
  return py::none();
}

// Passes raster index 0 for every column, so a column of these groups has to give the same figure
// whichever raster is asked for.
py::dict GroupDict(const CountedImage& image, const std::vector<CountColumn>& columns, ColumnGroup group) {
  py::dict values;
  for (const CountColumn& column : columns)
    if (column.group == group) values[py::str(column.JsonKey())] = ValueOf(column.value(image, 0));
  return values;
}

// A column of the features as a DataFrame takes it fastest and reads it as it would a list of
// the values: whole numbers alone as an int64 array; numbers some of them empty (None, or not
// finite) as a float64 array with NaN for the empty ones; anything else, or nothing but empty
// cells, as a list.
py::object FeatureColumn(const CountedImage& image, const CountColumn& column, std::size_t count) {
  std::vector<CountCell> cells;
  cells.reserve(count);
  bool wholes = true, numbers = true, anyNumber = false;
  for (std::size_t k = 0; k < count; ++k) {
    CountCell& cell = cells.emplace_back(column.value(image, k));
    const bool whole = std::holds_alternative<std::int64_t>(cell);
    const bool real = std::holds_alternative<double>(cell);
    const bool empty = std::holds_alternative<std::monostate>(cell) || (real && !std::isfinite(std::get<double>(cell)));
    wholes = wholes && whole;
    numbers = numbers && (whole || real || empty);
    anyNumber = anyNumber || (!empty && (whole || real));
  }
  if (count > 0 && wholes) {
    py::array_t<std::int64_t> values(static_cast<py::ssize_t>(count));
    std::int64_t* out = values.mutable_data();
    for (std::size_t k = 0; k < count; ++k) out[k] = std::get<std::int64_t>(cells[k]);
    return values;
  }
  if (numbers && anyNumber) {
    py::array_t<double> values(static_cast<py::ssize_t>(count));
    double* out = values.mutable_data();
    for (std::size_t k = 0; k < count; ++k) {
      const CountCell& cell = cells[k];
      const double value = std::holds_alternative<std::int64_t>(cell) ? static_cast<double>(std::get<std::int64_t>(cell))
                           : std::holds_alternative<double>(cell)     ? std::get<double>(cell)
                                                                      : std::numeric_limits<double>::quiet_NaN();
      out[k] = std::isfinite(value) ? value : std::numeric_limits<double>::quiet_NaN();
    }
    return values;
  }
  py::list values(count);
  for (std::size_t k = 0; k < count; ++k) values[k] = ValueOf(cells[k]);
  return values;
}

// The feature columns' names in their order, so that a measurement without features still has them.
py::list FeatureColumnNames(const std::vector<CountColumn>& columns) {
  py::list names;
  for (const CountColumn& column : columns)
    if (column.group == ColumnGroup::Feature) names.append(py::str(column.JsonKey()));
  return names;
}

}  // namespace

py::dict MeasurementDict(const CountedImage& image, const CountLayout& layout) {
  const std::vector<CountColumn> columns = ColumnsOf(layout);
  py::list rows;
  for (std::size_t k = 0; k < RowsOf(image); ++k) {
    py::dict row;
    for (const CountColumn& column : columns)
      if (column.group != ColumnGroup::Feature && column.group != ColumnGroup::Population)
        row[column.name] = ValueOf(column.value(image, k));
    rows.append(std::move(row));
  }
  py::dict result;
  result["rows"] = rows;
  result["image"] = GroupDict(image, columns, ColumnGroup::Image);
  // The spectrum has no fit of its own beside its rows: each row is one q's fits.
  const bool fitted = layout.measure != MeasureKind::Multifractal;
  result["fit"] = fitted ? GroupDict(image, columns, FitGroupOf(layout.measure)) : py::dict();
  const bool overOrigins = layout.origins && layout.measure == MeasureKind::Occupancy;
  result["over_origins"] = overOrigins ? py::object(GroupDict(image, columns, ColumnGroup::OverOrigins)) : py::none();
  result["warning_line"] = WarningLine(image);
  if (image.features) {
    // Column by column, which a DataFrame takes as it is (thousands of features as dicts would
    // cost more to make and to read).
    const std::size_t count = image.features->features.size();
    py::dict features;
    for (const CountColumn& column : columns)
      if (column.group == ColumnGroup::Feature) features[py::str(column.JsonKey())] = FeatureColumn(image, column, count);
    result["features"] = features;
    result["feature_columns"] = FeatureColumnNames(columns);
    result["population"] = GroupDict(image, columns, ColumnGroup::Population);
  } else {
    result["features"] = py::none();
    result["population"] = py::none();
  }
  return result;
}

py::dict SelectionDict(const CountedImage& image, const CountSource& source) {
  py::dict selection;
  const measure::WindowMask& mask = *image.selection;
  std::string words(static_cast<std::size_t>(mask.WordsPerRow()) * mask.height() * 8, '\0');
  for (int row = 0; row < mask.height(); ++row)
    for (int w = 0; w < mask.WordsPerRow(); ++w) {
      const std::uint64_t word = mask.Row(row)[w];
      for (int b = 0; b < 8; ++b)
        words[(static_cast<std::size_t>(row) * mask.WordsPerRow() + w) * 8 + b] = static_cast<char>(word >> (8 * b));
    }
  selection["words"] = py::bytes(words);
  selection["width"] = mask.width();
  selection["height"] = mask.height();
  const measure::Region r = RegionInSource(image.region, source);
  selection["region"] = py::make_tuple(r.x1, r.y1, r.x2, r.y2);
  selection["rows_from_bottom"] = source.rowsFromBottom;
  return selection;
}

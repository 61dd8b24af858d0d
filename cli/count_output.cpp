/*
 * Turns one counted image into a text table, CSV rows or a JSON object, and a layout into its CSV
 * header. For CSV and JSON, the columns come from ColumnsOf; a cell is read by calling its
 * column's value with the image and a row index, then written by AppendCsv or AppendJson according
 * to the type it holds. The text tables are built by functions chosen by the layout's measure. No
 * state is kept between calls, so the header and the rows line up only if the caller passes the
 * same layout to both.
 */
#include "cli/count_output.h"

#include <vector>

#include "count/count_columns.h"
#include "cli/count_text.h"
#include "cli/output_text.h"

namespace {

std::string Joined(const CountTexts& texts, const char* separator) {
  std::string joined;
  for (const std::string& text : texts) {
    if (!joined.empty()) joined += separator;
    joined += text;
  }
  return joined;
}

// A cell holding none of these four types appends nothing, which leaves an empty field between its
// commas. A list is joined with semicolons before CsvField sees it, so it stays one field.
void AppendCsv(const CountCell& cell, std::string* out) {
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) out->append(std::to_string(*whole));
  else if (const auto* real = std::get_if<double>(&cell)) out->append(RoundTripText(*real));
  else if (const auto* text = std::get_if<std::string>(&cell)) out->append(CsvField(*text));
  else if (const auto* texts = std::get_if<CountTexts>(&cell)) out->append(CsvField(Joined(*texts, ";")));
}

void AppendJson(const CountCell& cell, std::string* out) {
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) out->append(std::to_string(*whole));
  else if (const auto* real = std::get_if<double>(&cell)) out->append(JsonNumber(*real));
  else if (const auto* text = std::get_if<std::string>(&cell)) out->append(JsonString(*text));
  else if (const auto* texts = std::get_if<CountTexts>(&cell)) {
    // The texts are quoted one by one before joining, so that the brackets and commas stay outside
    // the strings: a and b give ["a", "b"], and an empty list gives [].
    CountTexts quoted;
    for (const std::string& t : *texts) quoted.push_back(JsonString(t));
    out->append("[" + Joined(quoted, ", ") + "]");
  } else {
    // JSON needs a value after its key, so an empty cell is written as null.
    out->append("null");
  }
}

// With --features, a row is the image's columns, then a feature's, then the population's (each in
// the table's order): a row a feature with the population's columns empty, and the population's
// row with the feature's empty.
std::vector<CountColumn> FeatureRowColumns(const std::vector<CountColumn>& columns) {
  std::vector<CountColumn> ordered;
  // Looping over the groups outside and the columns inside keeps the table's order within a group.
  // Columns of other groups are dropped.
  for (const ColumnGroup group : {ColumnGroup::Image, ColumnGroup::Feature, ColumnGroup::Population})
    for (const CountColumn& column : columns)
      if (column.group == group) ordered.push_back(column);
  return ordered;
}

std::string FeatureCsvRows(const CountedImage& image, const std::vector<CountColumn>& columns) {
  const std::vector<CountColumn> ordered = FeatureRowColumns(columns);
  std::string rows;
  const auto row = [&](ColumnGroup empty, std::size_t feature) {
    for (std::size_t c = 0; c < ordered.size(); ++c) {
      if (c > 0) rows += ',';
      // The comma is written even for a blanked group, so every row has as many fields as the
      // header.
      if (ordered[c].group != empty) AppendCsv(ordered[c].value(image, feature), &rows);
    }
    rows += '\n';
  };
  // Three features give four rows; with none, the population's row still comes out.
  for (std::size_t k = 0; k < image.features->features.size(); ++k) row(ColumnGroup::Population, k);
  row(ColumnGroup::Feature, 0);
  return rows;
}

std::string CsvRows(const CountedImage& image, const std::vector<CountColumn>& columns) {
  // The rows are reordered on image.features but the header on layout.features, so the two must
  // agree.
  if (image.features) return FeatureCsvRows(image, columns);
  std::string rows;
  for (std::size_t k = 0; k < RowsOf(image); ++k) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (c > 0) rows += ',';
      AppendCsv(columns[c].value(image, k), &rows);
    }
    rows += '\n';
  }
  return rows;
}

// The members of one group as `"key": value` pairs, comma-separated.
std::string JsonMembers(const CountedImage& image, const std::vector<CountColumn>& columns, ColumnGroup group,
                        std::size_t raster) {
  std::string members;
  for (const CountColumn& column : columns) {
    if (column.group != group) continue;
    if (!members.empty()) members += ", ";
    members += JsonString(column.JsonKey());
    members += ": ";
    // The index is a raster's or a feature's, depending on the group; callers pass 0 for a group
    // written as a single object.
    AppendJson(column.value(image, raster), &members);
  }
  return members;
}

// The objects of a group's rows 0 .. count - 1 (the rasters, the features), each on a line.
std::string JsonObjects(const CountedImage& image, const std::vector<CountColumn>& columns, ColumnGroup group,
                        std::size_t count) {
  std::string objects;
  for (std::size_t k = 0; k < count; ++k) {
    // The separator goes before an object, so no comma trails the last one, and a count of 0
    // leaves the caller's brackets empty.
    objects += k == 0 ? "\n  {" : ",\n  {";
    objects += JsonMembers(image, columns, group, k);
    objects += '}';
  }
  return objects;
}

std::string JsonObject(const CountedImage& image, const std::vector<CountColumn>& columns, const CountLayout& layout) {
  const bool spectrum = layout.measure == MeasureKind::Multifractal;
  std::string json = "{";
  // The sections that follow open with their own comma, so the layout must have at least one Image
  // column.
  json += JsonMembers(image, columns, ColumnGroup::Image, 0);
  json += spectrum ? ",\n \"spectrum\": [" : ",\n \"rasters\": [";
  json += JsonObjects(image, columns, RowGroupOf(layout.measure), RowsOf(image));
  json += ']';
  // A multifractal result has no fit object; its rows stand under "spectrum" instead.
  if (!spectrum) {
    json += ",\n \"fit\": {";
    json += JsonMembers(image, columns, FitGroupOf(layout.measure), 0);
    json += '}';
  }
  if (layout.origins && layout.measure == MeasureKind::Occupancy) {
    json += ",\n \"d_over_origins\": {";
    json += JsonMembers(image, columns, ColumnGroup::OverOrigins, 0);
    json += '}';
  }
  if (image.features) {
    json += ",\n \"features\": [";
    json += JsonObjects(image, columns, ColumnGroup::Feature, image.features->features.size());
    json += "],\n \"population\": {";
    json += JsonMembers(image, columns, ColumnGroup::Population, 0);
    json += '}';
  }
  json += "}\n";
  return json;
}

}  // namespace

std::string CsvHeader(const CountLayout& layout) {
  std::string header;
  const std::vector<CountColumn> columns = ColumnsOf(layout);
  for (const CountColumn& column : layout.features ? FeatureRowColumns(columns) : columns) {
    if (!header.empty()) header += ',';
    // Names are written without CsvField, so a column name must not contain a comma, quote or line
    // break.
    header += column.name;
  }
  header += '\n';
  return header;
}

std::string FormatCountedImage(const CountedImage& image, OutputFormat format, const CountLayout& layout) {
  switch (format) {
    case OutputFormat::Text:
      switch (layout.measure) {
        case MeasureKind::Occupancy: return TextTable(image, layout);
        case MeasureKind::Multifractal: return SpectrumTextTable(image, layout);
        case MeasureKind::Lacunarity: return LacunarityTextTable(image);
      }
      // Reached only if the measure is none of the values above.
      return {};
    case OutputFormat::Csv: return CsvRows(image, ColumnsOf(layout));
    case OutputFormat::Json: return JsonObject(image, ColumnsOf(layout), layout);
  }
  return {};
}

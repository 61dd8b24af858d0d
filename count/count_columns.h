#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "count/counted_image.h"

// The columns of count's CSV and JSON, in one table: the CSV header, each CSV row and the JSON
// keys are all made from it, so that a column can neither go missing from one of them nor change
// places.

// A list of texts: in CSV its items joined by ';' (empty for none), in JSON a list.
using CountTexts = std::vector<std::string>;

// A value: nothing (empty in CSV, null in JSON), a whole number, a real, a text or texts.
using CountCell = std::variant<std::monostate, std::int64_t, double, std::string, CountTexts>;

// What a column describes: the image (repeated on each of its CSV rows), one raster (one CSV row
// each; JSON's "rasters"), the fit over the rasters (JSON's "fit"), D over the grid origins
// (JSON's "d_over_origins"), one feature of the selection (with --features: one CSV row each;
// JSON's "features") or their population (a CSV row whose feature is empty; JSON's "population");
// for --measure multifractal one moment q (one CSV row each; JSON's "spectrum"), and for
// --measure lacunarity one raster (JSON's "rasters") and the fit over them (JSON's "fit").
enum class ColumnGroup { Image, Raster, Fit, OverOrigins, Feature, Population, Spectrum, LacunarityRaster, LacunarityFit };

struct CountColumn {
  const char* name;     // in the CSV header
  const char* jsonKey;  // in its JSON object, where that differs from the name; else nullptr
  ColumnGroup group;
  // The value for the image; `raster` is the index of the raster for the raster columns, of the
  // feature for the feature columns.
  CountCell (*value)(const CountedImage& image, std::size_t raster);

  std::string JsonKey() const { return jsonKey != nullptr ? jsonKey : name; }
};

// The columns of a run's layout, grouped as ColumnGroup lists them.
std::vector<CountColumn> ColumnsOf(const CountLayout& layout);

// The number of CSV rows of an image: its rasters, or its moments for the spectrum.
std::size_t RowsOf(const CountedImage& image);

// The group whose columns make one CSV row each for a measure, and the group of its fit (the
// fit's columns repeat on each row); Image when it has none.
ColumnGroup RowGroupOf(MeasureKind measure);
ColumnGroup FitGroupOf(MeasureKind measure);

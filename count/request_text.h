#pragma once

#include <optional>
#include <string>
#include <vector>

#include "count/count_window.h"
#include "platform/outcome.h"
#include "count/measure_kind.h"
#include "measure/series_measurement.h"

// The text forms of a count request's values that both front ends accept (the command line's
// option values, and the Python keywords given as text): "32,16,8" and "2..64" for rasters,
// "all" for origins, "boundary" for what is counted. Each reader stores the value of a text it
// accepts, and fails with what is wrong with it.

// "LO,HI" of real numbers, either side empty ("50," is at least 50, ",0.3" at most 0.3, not both).
Outcome<void> ReadOpenInterval(const std::string& text, std::optional<double>* low, std::optional<double>* high);

// A comma list of rasters (32,16,8), or A..B, the powers of two from A to B; largest first.
Outcome<void> ReadRasterList(const std::string& text, std::vector<int>* rasters);

// ReadRasterList's forms, or "auto" (the fit range chosen from the data over the powers of two up
// to a quarter of the region's shorter side, left to the measurement: no rasters stored), or
// "auto:" and a list or range to choose it from.
Outcome<void> ReadRasters(const std::string& text, measure::SeriesPlan* plan);

// "cut" or "whole".
Outcome<void> ReadBoxes(const std::string& text, measure::SeriesPlan* plan);

// A number above 0: how far --vary moves each bound of each window.
Outcome<void> ReadVary(const std::string& text, std::optional<double>* vary);

// "cover" or "seed".
Outcome<void> ReadGrid(const std::string& text, measure::SeriesPlan* plan);

// "all", "half", a number of origins above 0, or "seed" (the window program's grid).
Outcome<void> ReadOrigins(const std::string& text, measure::SeriesPlan* plan);

// "area" or "boundary" (the occupied boxes of the pixels or of their outline), "multifractal" or
// "lacunarity".
Outcome<void> ReadMeasure(const std::string& text, CountedPixels* counted, MeasureKind* kind);

// "abs", "value" or "deficit".
Outcome<void> ReadWeight(const std::string& text, std::optional<WeightKind>* weight);

// The moments q: A..B in steps of 0.5, A..B/S in steps of S, or a comma list of numbers.
Outcome<void> ReadMoments(const std::string& text, std::optional<std::vector<double>>* moments);

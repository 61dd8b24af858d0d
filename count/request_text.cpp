#include "count/request_text.h"

#include <algorithm>
#include <cstdint>

#include "count/count_request.h"
#include "count/value_text.h"
#include "measure/fit_range.h"

std::string ReadOpenInterval(const std::string& text, std::optional<double>* low, std::optional<double>* high) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
    return "expected LO,HI (either may be empty: 50, or ,0.3)";
  const std::string sides[2] = {text.substr(0, comma), text.substr(comma + 1)};
  if (sides[0].empty() && sides[1].empty()) return "LO and HI may not both be empty";
  std::optional<double>* bounds[2] = {low, high};
  for (int k = 0; k < 2; ++k) {
    bounds[k]->reset();
    if (sides[k].empty()) continue;
    std::vector<double> number;
    if (const std::string problem = ReadRealNumbers(sides[k], 1, &number); !problem.empty())
      return (k == 0 ? "LO " : "HI ") + problem;
    *bounds[k] = number[0];
  }
  const Outcome<void> checked = CheckOpenInterval(*low, *high);
  return checked ? std::string() : checked.reason();
}

namespace {

std::string ReadRasterRange(const std::string& text, std::vector<int>* rasters) {
  const std::size_t dots = text.find("..");
  std::int64_t from = 0, to = 0;
  if (const std::string problem = ReadWholeNumber(text.substr(0, dots), 1, kLargestCountRaster, &from); !problem.empty())
    return "A in A..B is " + problem;
  if (const std::string problem = ReadWholeNumber(text.substr(dots + 2), 1, kLargestCountRaster, &to); !problem.empty())
    return "B in A..B is " + problem;
  const Outcome<std::vector<int>> powers = PowersOfTwo(from, to);
  if (!powers) return powers.reason();
  *rasters = *powers;
  return {};
}

}  // namespace

std::string ReadRasterList(const std::string& text, std::vector<int>* rasters) {
  if (text.find("..") != std::string::npos) return ReadRasterRange(text, rasters);
  const std::size_t count = static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1;
  std::vector<std::int64_t> numbers;
  if (const std::string problem = ReadWholeNumbers(text, count, 1, kLargestCountRaster, &numbers); !problem.empty())
    return problem;
  const Outcome<std::vector<int>> list = RasterList(std::move(numbers));
  if (!list) return list.reason();
  *rasters = *list;
  return {};
}

std::string ReadRasters(const std::string& text, measure::SeriesPlan* plan) {
  constexpr std::string_view kAuto = "auto", kAutoFrom = "auto:";
  if (text == kAuto) {
    plan->rasters.clear();
    plan->chooseFitRange = true;
    return {};
  }
  const bool chosen = text.starts_with(kAutoFrom);
  if (const std::string problem = ReadRasterList(chosen ? text.substr(kAutoFrom.size()) : text, &plan->rasters);
      !problem.empty())
    return problem;
  if (chosen && plan->rasters.size() > measure::kMostRangeCandidates)
    return "auto: chooses among at most " + std::to_string(measure::kMostRangeCandidates) + " rasters";
  plan->chooseFitRange = chosen;
  return {};
}

std::string ReadBoxes(const std::string& text, measure::SeriesPlan* plan) {
  if (text == "cut") plan->boxes = measure::Boxes::Cut;
  else if (text == "whole") plan->boxes = measure::Boxes::Whole;
  else return "expected cut or whole";
  return {};
}

std::string ReadVary(const std::string& text, std::optional<double>* vary) {
  std::vector<double> number;
  if (const std::string problem = ReadRealNumbers(text, 1, &number); !problem.empty()) return problem;
  if (!(number[0] > 0)) return "expected a number above 0";
  *vary = number[0];
  return {};
}

std::string ReadGrid(const std::string& text, measure::SeriesPlan* plan) {
  if (text == "cover") plan->grid = measure::Grid::Cover;
  else if (text == "seed") plan->grid = measure::Grid::Seed;
  else return "expected cover or seed";
  return {};
}

std::string ReadOrigins(const std::string& text, measure::SeriesPlan* plan) {
  using Kind = measure::OriginPlan::Kind;
  if (text == "seed") {
    plan->grid = measure::Grid::Seed;
    plan->origins = {Kind::Single, 0};
  } else if (text == "all") {
    plan->origins = {Kind::All, 0};
  } else if (text == "half") {
    plan->origins = {Kind::Half, 0};
  } else {
    std::int64_t count = 0;
    if (!ReadWholeNumber(text, 1, INT64_MAX, &count).empty())
      return "expected all, half, a number of origins above 0, or seed";
    plan->origins = {Kind::Spread, count};
  }
  return {};
}

std::string ReadMeasure(const std::string& text, CountedPixels* counted, MeasureKind* kind) {
  *counted = CountedPixels::Area;
  *kind = MeasureKind::Occupancy;
  if (text == "boundary") *counted = CountedPixels::Boundary;
  else if (text == "multifractal") *kind = MeasureKind::Multifractal;
  else if (text == "lacunarity") *kind = MeasureKind::Lacunarity;
  else if (text != "area") return "expected area, boundary, multifractal or lacunarity";
  return {};
}

std::string ReadWeight(const std::string& text, std::optional<WeightKind>* weight) {
  for (const WeightKind kind : {WeightKind::Abs, WeightKind::Value, WeightKind::Deficit})
    if (text == WeightName(kind)) {
      *weight = kind;
      return {};
    }
  return "expected abs, value or deficit";
}

std::string ReadMoments(const std::string& text, std::optional<std::vector<double>>* moments) {
  Outcome<std::vector<double>> read = Failure{};
  if (const std::size_t dots = text.find(".."); dots != std::string::npos) {
    const std::size_t slash = text.find('/', dots);
    const std::string from = text.substr(0, dots);
    const std::string to = text.substr(dots + 2, slash == std::string::npos ? std::string::npos : slash - dots - 2);
    std::vector<double> a, b, step{0.5};
    if (const std::string problem = ReadRealNumbers(from, 1, &a); !problem.empty()) return "A in A..B: " + problem;
    if (const std::string problem = ReadRealNumbers(to, 1, &b); !problem.empty()) return "B in A..B: " + problem;
    if (slash != std::string::npos) {
      if (const std::string problem = ReadRealNumbers(text.substr(slash + 1), 1, &step); !problem.empty())
        return "S in A..B/S: " + problem;
    }
    read = SteppedMoments(a[0], b[0], step[0]);
  } else {
    const std::size_t count = static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1;
    std::vector<double> numbers;
    if (const std::string problem = ReadRealNumbers(text, count, &numbers); !problem.empty()) return problem;
    read = MomentList(std::move(numbers));
  }
  if (!read) return read.reason();
  *moments = std::move(*read);
  return {};
}

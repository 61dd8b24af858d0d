/*
 * Reads the text of each request value into the plan or the caller's variable. The readers split
 * the text at its commas, dots or slash, leave the numbers to the shared number readers, and pass
 * a failure back with the part it concerns named in front. Lists and ranges then go through a
 * builder (PowersOfTwo, RasterList, SteppedMoments, MomentList), whose own reason is passed on if
 * it refuses them. Several readers write to the same SeriesPlan, and ReadOrigins may also set the
 * grid that ReadGrid sets.
 */
#include "count/request_text.h"

#include <algorithm>
#include <cstdint>

#include "count/count_request.h"
#include "count/value_text.h"
#include "measure/fit_range.h"

// "50," is split into "50" and an empty side, so low becomes 50 and high is left without a value.
Outcome<void> ReadOpenInterval(const std::string& text, std::optional<double>* low, std::optional<double>* high) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
    return Failure{"expected LO,HI (either may be empty: 50, or ,0.3)"};
  const std::string sides[2] = {text.substr(0, comma), text.substr(comma + 1)};
  if (sides[0].empty() && sides[1].empty()) return Failure{"LO and HI may not both be empty"};
  std::optional<double>* bounds[2] = {low, high};
  for (int k = 0; k < 2; ++k) {
    // Cleared before the empty test, so that an empty side removes a bound the caller's variable
    // held before.
    bounds[k]->reset();
    if (sides[k].empty()) continue;
    std::vector<double> number;
    if (const Outcome<void> read = ReadRealNumbers(sides[k], 1, &number); !read)
      return Failure{(k == 0 ? "LO " : "HI ") + read.reason()};
    *bounds[k] = number[0];
  }
  // The pair can be checked only now, when both sides are stored.
  const Outcome<void> checked = CheckOpenInterval(*low, *high);
  return checked;
}

namespace {

// The text must contain "..", which ReadRasterList has made sure of. "2..64" gives the powers 2,
// 4, 8, 16, 32 and 64.
Outcome<void> ReadRasterRange(const std::string& text, std::vector<int>* rasters) {
  const std::size_t dots = text.find("..");
  std::int64_t from = 0, to = 0;
  if (const Outcome<void> read = ReadWholeNumber(text.substr(0, dots), 1, kLargestCountRaster, &from); !read)
    return Failure{"A in A..B is " + read.reason()};
  if (const Outcome<void> read = ReadWholeNumber(text.substr(dots + 2), 1, kLargestCountRaster, &to); !read)
    return Failure{"B in A..B is " + read.reason()};
  const Outcome<std::vector<int>> powers = PowersOfTwo(from, to);
  if (!powers) return Failure{powers.reason()};
  *rasters = *powers;
  return {};
}

}  // namespace

Outcome<void> ReadRasterList(const std::string& text, std::vector<int>* rasters) {
  if (text.find("..") != std::string::npos) return ReadRasterRange(text, rasters);
  // The number reader wants to know how many numbers to expect; counting the commas lets a list
  // have any length.
  const std::size_t count = static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1;
  std::vector<std::int64_t> numbers;
  if (const Outcome<void> read = ReadWholeNumbers(text, count, 1, kLargestCountRaster, &numbers); !read) return read;
  const Outcome<std::vector<int>> list = RasterList(std::move(numbers));
  if (!list) return Failure{list.reason()};
  *rasters = *list;
  return {};
}

// Both the rasters and chooseFitRange are set on each accepted form, so a later plain list undoes
// an earlier "auto".
Outcome<void> ReadRasters(const std::string& text, measure::SeriesPlan* plan) {
  constexpr std::string_view kAuto = "auto", kAutoFrom = "auto:";
  if (text == kAuto) {
    // An empty list is what tells the measurement to pick the rasters itself.
    plan->rasters.clear();
    plan->chooseFitRange = true;
    return {};
  }
  const bool chosen = text.starts_with(kAutoFrom);
  // For "auto:2..64" only "2..64" is passed on, so the prefix takes the same lists and ranges as
  // the plain form.
  if (const Outcome<void> read = ReadRasterList(chosen ? text.substr(kAutoFrom.size()) : text, &plan->rasters); !read) return read;
  if (chosen && plan->rasters.size() > measure::kMostRangeCandidates)
    return Failure{"auto: chooses among at most " + std::to_string(measure::kMostRangeCandidates) + " rasters"};
  plan->chooseFitRange = chosen;
  return {};
}

Outcome<void> ReadBoxes(const std::string& text, measure::SeriesPlan* plan) {
  if (text == "cut") plan->boxes = measure::Boxes::Cut;
  else if (text == "whole") plan->boxes = measure::Boxes::Whole;
  else return Failure{"expected cut or whole"};
  return {};
}

Outcome<void> ReadVary(const std::string& text, std::optional<double>* vary) {
  std::vector<double> number;
  if (const Outcome<void> read = ReadRealNumbers(text, 1, &number); !read) return read;
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // too.
  if (!(number[0] > 0)) return Failure{"expected a number above 0"};
  *vary = number[0];
  return {};
}

Outcome<void> ReadGrid(const std::string& text, measure::SeriesPlan* plan) {
  if (text == "cover") plan->grid = measure::Grid::Cover;
  else if (text == "seed") plan->grid = measure::Grid::Seed;
  else return Failure{"expected cover or seed"};
  return {};
}

// Only "seed" touches the grid; the other forms leave the one already in the plan.
Outcome<void> ReadOrigins(const std::string& text, measure::SeriesPlan* plan) {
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
    // Words end up here as well, so the reader's reason is dropped for one that lists all the
    // forms.
    if (!ReadWholeNumber(text, 1, INT64_MAX, &count))
      return Failure{"expected all, half, a number of origins above 0, or seed"};
    plan->origins = {Kind::Spread, count};
  }
  return {};
}

// Both outputs start at the values for "area", so each other word changes just the one it differs
// in, and the two spectrum and lacunarity kinds count the area.
Outcome<void> ReadMeasure(const std::string& text, CountedPixels* counted, MeasureKind* kind) {
  *counted = CountedPixels::Area;
  *kind = MeasureKind::Occupancy;
  if (text == "boundary") *counted = CountedPixels::Boundary;
  else if (text == "multifractal") *kind = MeasureKind::Multifractal;
  else if (text == "lacunarity") *kind = MeasureKind::Lacunarity;
  else if (text != "area") return Failure{"expected area, boundary, multifractal or lacunarity"};
  return {};
}

Outcome<void> ReadWeight(const std::string& text, std::optional<WeightKind>* weight) {
  // A new weight must be added to this list as well as to WeightName, or its text is refused.
  for (const WeightKind kind : {WeightKind::Abs, WeightKind::Value, WeightKind::Deficit})
    if (text == WeightName(kind)) {
      *weight = kind;
      return {};
    }
  return Failure{"expected abs, value or deficit"};
}

Outcome<void> ReadMoments(const std::string& text, std::optional<std::vector<double>>* moments) {
  // Holds a failure only until one of the two branches assigns it; the inner variables of the same
  // name are separate and end with their if.
  Outcome<std::vector<double>> read = Failure{};
  if (const std::size_t dots = text.find(".."); dots != std::string::npos) {
    // The slash is looked for after the dots. In "-5..5/0.25" the dots are at 2 and the slash at
    // 5, so B is the 5 - 2 - 2 = 1 character from 4, "5", and S is "0.25".
    const std::size_t slash = text.find('/', dots);
    const std::string from = text.substr(0, dots);
    const std::string to = text.substr(dots + 2, slash == std::string::npos ? std::string::npos : slash - dots - 2);
    // The step that holds when no slash is given.
    std::vector<double> a, b, step{0.5};
    if (const Outcome<void> read = ReadRealNumbers(from, 1, &a); !read) return Failure{"A in A..B: " + read.reason()};
    if (const Outcome<void> read = ReadRealNumbers(to, 1, &b); !read) return Failure{"B in A..B: " + read.reason()};
    if (slash != std::string::npos) {
      if (const Outcome<void> read = ReadRealNumbers(text.substr(slash + 1), 1, &step); !read)
        return Failure{"S in A..B/S: " + read.reason()};
    }
    read = SteppedMoments(a[0], b[0], step[0]);
  } else {
    // As in ReadRasterList, the commas tell how many numbers to expect.
    const std::size_t count = static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1;
    std::vector<double> numbers;
    if (const Outcome<void> read = ReadRealNumbers(text, count, &numbers); !read) return read;
    read = MomentList(std::move(numbers));
  }
  if (!read) return Failure{read.reason()};
  *moments = std::move(*read);
  return {};
}

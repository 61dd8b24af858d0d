#include "image/grey_mapping.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <tuple>

namespace {

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string LevelsText(double low, double high, const std::string& why) {
  return "levels " + Number(low) + ".." + Number(high) + " (" + why + ")";
}

// The level of one sample for LO..HI.
std::uint8_t Level(double v, double low, double high) {
  if (std::isnan(v) || high == low) return 0;
  const double level = std::round(255.0 * (v - low) / (high - low));
  if (!(level > 0)) return 0;  // below the range, -inf, or a NaN from inf - inf
  return level >= 255 ? 255 : static_cast<std::uint8_t>(level);
}

std::vector<double> FiniteValues(const SamplePlane& plane) {
  std::vector<double> finite;
  if (plane.values.empty()) {
    finite.assign(plane.levels.begin(), plane.levels.end());
  } else {
    finite.reserve(plane.values.size());
    for (double v : plane.values)
      if (std::isfinite(v)) finite.push_back(v);
  }
  return finite;
}

// The smallest and largest finite value; 0, 0 when there is none.
std::pair<double, double> FiniteRange(const SamplePlane& plane) {
  double low = std::numeric_limits<double>::infinity(), high = -low;
  if (plane.values.empty()) {
    for (std::uint8_t v : plane.levels) low = std::min<double>(low, v), high = std::max<double>(high, v);
  } else {
    for (double v : plane.values)
      if (std::isfinite(v)) low = std::min(low, v), high = std::max(high, v);
  }
  if (low > high) return {0, 0};
  return {low, high};
}

}  // namespace

std::string MappingProblem(const GreyMapping& mapping) {
  switch (mapping.kind) {
    case GreyMapping::Kind::MinMax: return {};
    case GreyMapping::Kind::Levels:
      if (!std::isfinite(mapping.low) || !std::isfinite(mapping.high)) return "the levels must be finite numbers";
      return {};
    case GreyMapping::Kind::Stretch:
      if (!(mapping.low >= 0 && mapping.high <= 100 && mapping.low <= mapping.high))
        return "the percentiles must lie within 0..100, the first not above the second";
      return {};
  }
  return "unknown mapping";
}

double FinitePercentile(std::vector<double> finite, double p) {
  if (finite.empty()) return 0;
  const double rank = p / 100.0 * static_cast<double>(finite.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(rank));
  std::nth_element(finite.begin(), finite.begin() + static_cast<std::ptrdiff_t>(below), finite.end());
  const double lower = finite[below];
  if (below + 1 >= finite.size()) return lower;
  const double upper = *std::min_element(finite.begin() + static_cast<std::ptrdiff_t>(below) + 1, finite.end());
  return lower + (upper - lower) * (rank - static_cast<double>(below));
}

MappedGrey MapToGrey(SamplePlane&& plane, const GreyMapping& mapping) {
  MappedGrey mapped;
  mapped.grey.width = plane.width;
  mapped.grey.height = plane.height;
  const bool eightBit = plane.values.empty();
  if (eightBit && mapping.kind == GreyMapping::Kind::MinMax) {
    mapped.grey.pixels = std::move(plane.levels);
    mapped.mapping = "levels as they are";
    return mapped;
  }
  double low = mapping.low, high = mapping.high;
  switch (mapping.kind) {
    case GreyMapping::Kind::MinMax:
      std::tie(low, high) = FiniteRange(plane);
      mapped.mapping = LevelsText(low, high, "finite min/max");
      break;
    case GreyMapping::Kind::Levels: mapped.mapping = LevelsText(low, high, "as asked"); break;
    case GreyMapping::Kind::Stretch: {
      std::vector<double> finite = FiniteValues(plane);
      low = FinitePercentile(finite, mapping.low);
      high = FinitePercentile(std::move(finite), mapping.high);
      mapped.mapping = LevelsText(low, high, "percentiles " + Number(mapping.low) + ".." + Number(mapping.high));
      break;
    }
  }
  std::vector<std::uint8_t>& pixels = mapped.grey.pixels;
  if (eightBit) {
    pixels.resize(plane.levels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = Level(plane.levels[i], low, high);
  } else {
    pixels.resize(plane.values.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = Level(plane.values[i], low, high);
  }
  plane.levels = {};
  plane.values = {};
  return mapped;
}

#include "image/grey_mapping.h"

#include <algorithm>
#include <array>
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

// The level of one sample for LO..HI (HI != LO): 255 (v - LO) / (HI - LO) rounded half away from
// zero and clamped. The rounding is done here rather than by std::round, a call that would keep
// the loop over millions of samples from running at the speed of the arithmetic; for the values
// within 0..254.5 that reach it, cutting the fraction off is exact.
std::uint8_t Level(double v, double low, double high) {
  const double level = 255.0 * (v - low) / (high - low);
  if (!(level >= 0.5)) return 0;  // below the range, -inf, a NaN sample, or a NaN from inf - inf
  if (level >= 254.5) return 255;
  const int whole = static_cast<int>(level);
  return static_cast<std::uint8_t>(level - whole >= 0.5 ? whole + 1 : whole);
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
    // Four running pairs, so that each comparison need not wait for the one before it.
    constexpr std::size_t kLanes = 4;
    std::array<double, kLanes> lows, highs;
    lows.fill(low);
    highs.fill(high);
    const std::vector<double>& values = plane.values;
    std::size_t i = 0;
    for (; i + kLanes <= values.size(); i += kLanes)
      for (std::size_t lane = 0; lane < kLanes; ++lane) {
        const double v = values[i + lane];
        if (std::isfinite(v)) lows[lane] = std::min(lows[lane], v), highs[lane] = std::max(highs[lane], v);
      }
    for (; i < values.size(); ++i)
      if (std::isfinite(values[i])) low = std::min(low, values[i]), high = std::max(high, values[i]);
    low = std::min({low, lows[0], lows[1], lows[2], lows[3]});
    high = std::max({high, highs[0], highs[1], highs[2], highs[3]});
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
  pixels.resize(eightBit ? plane.levels.size() : plane.values.size());
  // All 0 when HI = LO.
  if (high != low) {
    if (eightBit) {
      for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = Level(plane.levels[i], low, high);
    } else {
      for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = Level(plane.values[i], low, high);
    }
  }
  plane.levels = {};
  plane.values = {};
  return mapped;
}

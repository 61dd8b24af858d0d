/*
 * Checks a count request and builds the raster and moment lists it holds, answering a broken rule
 * with a Failure worded in the command's option names. CheckCountRequest fills in the default
 * window, pushes the request-wide settings into the windows, tests options against each other, and
 * then calls CheckTrack, which assembles the tracked region, and CheckMeasureKind. The first rule
 * broken ends the check, so a refused request may already have been changed. The list functions
 * work apart from any request and give their values distinct and in order.
 */
#include "count/count_request.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

// A power of two has one bit set, so taking the lowest set bit away leaves 0: 8 & 7 is 0, but 12 &
// 11 is 8. The test above 0 comes first because 0 would pass the bit test.
bool IsPowerOfTwo(std::int64_t value) { return value > 0 && (value & (value - 1)) == 0; }

// Tested in 64 bits, before RasterList and PowersOfTwo narrow a raster to int.
bool IsRaster(std::int64_t value) { return value >= 1 && value <= kLargestCountRaster; }

// The rules of --measure multifractal and lacunarity.
Outcome<void> CheckMeasureKind(const CountRequest& request) {
  const MeasureKind kind = request.measureKind;
  // Stands before the return for Occupancy below, which would otherwise let a stray weight or list
  // of moments through unnoticed.
  if (kind != MeasureKind::Multifractal) {
    if (request.weight) return Failure{"--weight weighs the boxes of --measure multifractal; give --measure multifractal"};
    if (request.moments) return Failure{"--q gives the moments of --measure multifractal; give --measure multifractal"};
  }
  if (kind == MeasureKind::Occupancy) return {};
  const std::string measure = kind == MeasureKind::Multifractal ? "--measure multifractal" : "--measure lacunarity";
  if (request.plan.grid == measure::Grid::Seed)
    return Failure{measure + " lays the covering grid; --grid seed is the window program's count of boxes"};
  if (request.append)
    return Failure{"--append writes the box counts of V to the result file; " + measure + " has none"};
  if (request.features) return Failure{"--features surveys the features of a box count; " + measure + " has none"};
  if (request.plan.chooseFitRange)
    return Failure{"--rasters auto chooses the fit range of the box counts; give " + measure + " its rasters"};
  if (request.vary) return Failure{"--vary moves the window of a box count's D; " + measure + " has none"};
  if (kind == MeasureKind::Lacunarity && request.plan.boxes == measure::Boxes::Whole)
    return Failure{"--measure lacunarity lays its box only wholly inside the region already; --boxes has nothing to add"};
  if (kind == MeasureKind::Lacunarity && request.plan.origins.kind != measure::OriginPlan::Kind::Single)
    return Failure{"--measure lacunarity lays its box at every position already; --origins has nothing to add"};
  // Only the multifractal measure can still carry a weight here. One grey or value window among
  // relative ones is enough to refuse the request.
  if (request.weight == WeightKind::Deficit)
    for (const CountWindow& window : request.windows)
      if (!std::holds_alternative<measure::RelativeWindow>(window))
        return Failure{"--weight deficit weighs by I_QS(mu) - I from the quiet-Sun fit of --relative windows; give only "
                       "--relative windows"};
  return {};
}

// Puts the parts of a tracked region together, or says what is wrong with them.
Outcome<void> CheckTrack(CountRequest& request) {
  // Without a track the parts that only describe one are refused rather than dropped silently.
  if (!request.track) {
    if (!request.trackSizes.empty()) return Failure{"--size, --size-px and --size-deg give the size of a --track region"};
    if (request.trackFollow) return Failure{"--track-follow re-centres a --track region; give --track LON,LAT@TIME"};
    if (request.rotation) return Failure{"--rotation carries a --track region; give --track LON,LAT@TIME"};
    return {};
  }
  if (request.region || request.arcsecRegion)
    return Failure{"--track places the region on each frame; it excludes --region and --region-arcsec"};
  // Exactly one size may stand in the list: two are refused even when they are in the same unit.
  if (request.trackSizes.size() != 1) return Failure{"--track needs one of --size, --size-px and --size-deg"};
  const auto& [unit, size] = request.trackSizes.front();
  // Written as a negated "above 0" so that a NaN, which fails every comparison, is refused too.
  if (!(size[0] > 0 && size[1] > 0)) return Failure{"the size of a --track region must be above 0"};
  // The parts given apart overwrite what the track held, so later code need read only `track`; the
  // Howard model stands in where no rotation was named.
  request.track->unit = unit;
  request.track->width = size[0];
  request.track->height = size[1];
  request.track->follow = request.trackFollow;
  request.track->model = request.rotation.value_or(RotationModel::Howard);
  return {};
}

}  // namespace

std::vector<double> DefaultMoments() {
  std::vector<double> moments;
  // Halves are exact in binary, so the 21 moments carry no rounding and 0 (k = 0) and 1 (k = 2)
  // are hit exactly. They come out increasing and distinct, as the request requires.
  for (int k = -10; k <= 10; ++k) moments.push_back(k / 2.0);
  return moments;
}

Outcome<std::vector<double>> MomentList(std::vector<double> moments) {
  if (moments.empty()) return Failure{"expected at least one q"};
  if (moments.size() > kMostMoments) return Failure{"at most " + std::to_string(kMostMoments) + " values of q"};
  // The negated comparison refuses NaN as well as infinities. It must come before the sort, whose
  // ordering a NaN would break.
  for (const double q : moments)
    if (!(std::abs(q) <= kLargestMoment)) return Failure{"a q must be a number in -100..100"};
  std::sort(moments.begin(), moments.end());
  // Equal values are neighbours once sorted. 0 and -0 compare equal, so they count as the same q.
  if (const auto twice = std::adjacent_find(moments.begin(), moments.end()); twice != moments.end())
    return Failure{"a q is given twice"};
  return moments;
}

Outcome<std::vector<double>> SteppedMoments(double from, double to, double step) {
  if (!(step > 0)) return Failure{"the step S in A..B/S must be above 0"};
  if (!(from <= to)) return Failure{"A in A..B must not be above B"};
  // The 1e-9 makes up for rounding in the division: 0..0.3 by 0.1 gives 2.9999999999999996, whose
  // floor would lose the last moment; with it there are 3 steps and so 4 moments.
  const double steps = std::floor((to - from) / step + 1e-9);
  // Compared as a double before the cast below, so a huge or NaN count of steps never reaches int.
  // -100..100 by 0.5 makes 400 steps and 401 moments, the most allowed.
  if (!(steps + 1 <= static_cast<double>(kMostMoments))) return Failure{"at most " + std::to_string(kMostMoments) + " values of q"};
  std::vector<double> moments;
  // Each moment is computed from its index instead of by repeated adding, so rounding errors do
  // not pile up along the list.
  for (int k = 0; k <= static_cast<int>(steps); ++k) moments.push_back(from + k * step);
  return MomentList(std::move(moments));
}

Outcome<void> CheckCountRequest(CountRequest& request) {
  if (request.images.empty()) return Failure{"no IMAGE given"};
  // From here on there is at least one window, so the loops over them have something to test.
  if (request.windows.empty()) request.windows = {measure::BrightnessWindow{}};
  bool values = false, relative = false;
  for (CountWindow& window : request.windows) {
    if (auto* v = std::get_if<measure::ValueWindow>(&window)) {
      // Set whether or not the request asks for absolute values, so the window's own flag is
      // overwritten; the smallest mu below is written only when given and otherwise leaves the
      // window's default.
      v->absolute = request.absolute;
      values = true;
    } else if (auto* r = std::get_if<measure::RelativeWindow>(&window)) {
      if (request.minimumMu) r->minimumMu = *request.minimumMu;
      relative = true;
    }
  }
  // One window of the fitting kind is enough: with a value and a grey window together, --abs is
  // accepted and touches the value window alone.
  if (request.absolute && !values) return Failure{"--abs applies --values to the absolute value; give --values LO,HI"};
  if (request.minimumMu && !relative) return Failure{"--min-mu applies to --relative windows; give --relative LO,HI"};
  if (request.disk && !relative) return Failure{"--disk gives the disk of --relative windows; give --relative LO,HI"};
  if (request.region && request.arcsecRegion) return Failure{"--region and --region-arcsec exclude each other"};
  if (request.append && request.windows.size() > 1)
    return Failure{"--append would put the records of " + std::to_string(request.windows.size()) +
                   " windows into one result file; append them in separate runs"};
  if (request.plan.grid == measure::Grid::Seed && request.plan.origins.kind != measure::OriginPlan::Kind::Single)
    return Failure{"--origins lays the covering grid at several origins; --grid seed lays the window program's grid once"};
  if (request.plan.grid == measure::Grid::Seed && request.plan.boxes == measure::Boxes::Whole)
    return Failure{"--boxes whole chooses among the covering grid's boxes; --grid seed lays the window program's grid"};
  if (!request.features) {
    // These settings are optionals so that one given explicitly, even at its default value, can be
    // told from one left out.
    for (const auto& [given, name] : {std::pair{request.connectivity.has_value(), "--connectivity"},
                                      std::pair{request.minimumFeatureArea.has_value(), "--min-area"},
                                      std::pair{request.perimeterAreaMinimum.has_value(), "--pa-min-area"}})
      if (given) return Failure{std::string(name) + " applies to --features; give --features"};
  }
  if (const Outcome<void> track = CheckTrack(request); !track) return track;
  return CheckMeasureKind(request);
}

Outcome<measure::Connectivity> ConnectivityOf(std::int64_t neighbours) {
  if (neighbours == 8) return measure::Connectivity::Eight;
  if (neighbours == 4) return measure::Connectivity::Four;
  return Failure{"expected 8 (the pixels around, corners too) or 4 (the pixels beside)"};
}

Outcome<std::vector<int>> RasterList(std::vector<std::int64_t> rasters) {
  if (rasters.empty()) return Failure{"expected at least one raster"};
  for (const std::int64_t raster : rasters)
    if (!IsRaster(raster)) return Failure{"a raster must be a whole number in 1.." + std::to_string(kLargestCountRaster)};
  // Largest first is the order the plan's rasters keep, and it brings equal ones side by side: 4,
  // 8, 2 becomes 8, 4, 2.
  std::sort(rasters.begin(), rasters.end(), std::greater<>());
  if (const auto twice = std::adjacent_find(rasters.begin(), rasters.end()); twice != rasters.end())
    return Failure{"the raster " + std::to_string(*twice) + " is given twice"};
  return std::vector<int>(rasters.begin(), rasters.end());
}

Outcome<std::vector<int>> PowersOfTwo(std::int64_t from, std::int64_t to) {
  if (!IsRaster(from)) return Failure{"A in A..B must be a whole number in 1.." + std::to_string(kLargestCountRaster)};
  if (!IsRaster(to)) return Failure{"B in A..B must be a whole number in 1.." + std::to_string(kLargestCountRaster)};
  if (!IsPowerOfTwo(from) || !IsPowerOfTwo(to)) return Failure{"A and B in A..B must be powers of two"};
  if (from > to) return Failure{"A in A..B must not be larger than B"};
  std::vector<int> rasters;
  // Halving from B keeps every value a power of two: 8..64 gives 64, 32, 16, 8. With A = 1 the
  // last halving gives 0, which is below A and ends the loop.
  for (std::int64_t raster = to; raster >= from; raster /= 2) rasters.push_back(static_cast<int>(raster));
  return rasters;
}

Outcome<void> CheckOpenInterval(const std::optional<double>& low, const std::optional<double>& high) {
  // One open side is allowed, and equal bounds pass.
  if (!low && !high) return Failure{"LO and HI may not both be empty"};
  if (low && high && *low > *high) return Failure{"LO must not be above HI"};
  return {};
}

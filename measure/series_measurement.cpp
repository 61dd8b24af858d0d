#include "measure/series_measurement.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

#include "measure/fit_range.h"
#include "measure/grid_origins.h"
#include "measure/weighted_percentile.h"
#include "measure/origin_classes.h"

namespace measure {

namespace {

// Counting every origin class of a raster in one pass costs about as much as counting some tens
// of origins one by one.
constexpr std::size_t kSinglyCountedOrigins = 16;

// The spread origin classes fitted between two checkpoints.
constexpr std::size_t kClassesBetweenCheckpoints = 1024;

void Reach(const SeriesCheckpoint& checkpoint) {
  if (checkpoint) checkpoint();
}

std::int64_t SideOf(int first, int last) { return static_cast<std::int64_t>(last) - first + 1; }

bool CountsEveryOrigin(const SeriesPlan& plan) {
  const std::int64_t side = plan.rasters.front();
  return plan.origins.kind == OriginPlan::Kind::All || plan.origins.count >= side * side;
}

// The counts of one raster at its shift classes (ShiftClass across, down) that a series needs:
// the whole table when it needs many, else each counted alone.
class RasterCounts {
 public:
  RasterCounts(const WindowMask& mask, const Region& region, int raster, Boxes boxes, std::vector<std::uint64_t> needed) {
    if (needed.empty() || needed.size() > kSinglyCountedOrigins) {
      table_ = CountOriginTable(mask, region, raster, boxes);
      lnTable_.reserve(table_.counts.size());
      for (const std::int64_t count : table_.counts) lnTable_.push_back(LogOfCount(count));
      return;
    }
    const std::int64_t width = SideOf(region.x1, region.x2), height = SideOf(region.y1, region.y2);
    for (const std::uint64_t key : needed) {
      const int across = static_cast<int>(key >> 32), down = static_cast<int>(key & 0xFFFFFFFFu);
      single_.emplace_back(key, CountBoxesOf(boxes, mask, region, raster, FirstShiftOfClass(across, raster, width),
                                             FirstShiftOfClass(down, raster, height)));
    }
  }

  // The table of every shift class, when it was counted whole.
  const OriginTable& Table() const { return table_; }

  // The count at the shift classes, and its logarithm (LogOfCount).
  std::pair<std::int64_t, double> At(int across, int down) const {
    if (single_.empty()) {
      const std::size_t at = static_cast<std::size_t>(down) * table_.columns + across;
      return {table_.counts[at], lnTable_[at]};
    }
    const std::uint64_t key = ClassKey(across, down);
    const std::int64_t count = std::lower_bound(single_.begin(), single_.end(), std::pair(key, std::int64_t{0}))->second;
    return {count, LogOfCount(count)};
  }

 private:
  OriginTable table_;
  std::vector<double> lnTable_;
  std::vector<std::pair<std::uint64_t, std::int64_t>> single_;  // sorted by key
};

// The shift classes of raster k that the spread classes need, sorted; empty when every origin is
// counted.
std::vector<std::uint64_t> NeededShiftClasses(std::size_t k, const std::vector<WeightedClass>& spread,
                                              const AxisClasses& across, const AxisClasses& down) {
  std::vector<std::uint64_t> needed;
  for (const WeightedClass& c : spread) needed.push_back(ClassKey(across.ShiftClassOf(k, c.across), down.ShiftClassOf(k, c.down)));
  std::sort(needed.begin(), needed.end());
  needed.erase(std::unique(needed.begin(), needed.end()), needed.end());
  return needed;
}

// The counts of raster k's table over every origin: entry (cx, cy) as often as there are
// origins whose shifts fall in those classes.
CountAccumulator OverEveryOrigin(const OriginTable& table, std::size_t k, const AxisClasses& across,
                                 const AxisClasses& down) {
  std::vector<std::int64_t> columns(static_cast<std::size_t>(table.columns), 0), rows(static_cast<std::size_t>(table.rows), 0);
  for (int a = 0; a < across.Count(); ++a) columns[static_cast<std::size_t>(across.ShiftClassOf(k, a))] += across.Weight(a);
  for (int d = 0; d < down.Count(); ++d) rows[static_cast<std::size_t>(down.ShiftClassOf(k, d))] += down.Weight(d);
  CountAccumulator accumulator;
  for (std::size_t cy = 0; cy < rows.size(); ++cy)
    for (std::size_t cx = 0; cx < columns.size(); ++cx)
      if (rows[cy] > 0 && columns[cx] > 0)
        accumulator.AddRepeated(table.counts[cy * columns.size() + cx], rows[cy] * columns[cx]);
  return accumulator;
}

std::vector<std::optional<double>> PairDimensions(const std::vector<RasterSeries>& rasters) {
  std::vector<std::optional<double>> pairs;
  for (std::size_t k = 1; k < rasters.size(); ++k)
    pairs.push_back(PairDimension({rasters[k - 1].raster, rasters[k - 1].boxes}, {rasters[k].raster, rasters[k].boxes}));
  return pairs;
}

std::vector<RasterCount> CountsOf(std::span<const RasterSeries> rasters) {
  std::vector<RasterCount> counts;
  for (const RasterSeries& r : rasters) counts.push_back({r.raster, r.boxes});
  return counts;
}

// Sets the range of the fit: the straightest run when the plan chooses it, else every raster.
void SetFitRange(const SeriesPlan& plan, SeriesMeasurement* m) {
  const FitRange range = plan.chooseFitRange ? StraightestRun(m->rasters) : FitRange{0, m->rasters.size()};
  m->fitBegin = range.begin;
  m->fitEnd = range.end;
}

// D over the origins, and its percentiles where the plan gives them, from D at each origin.
class OriginDimensions {
 public:
  explicit OriginDimensions(const OriginPlan& origins) : interval_(GivesDimensionInterval(origins)) {}
  void Add(double dimension, std::int64_t weight) {
    summary_.AddRepeated(dimension, weight);
    if (interval_) sample_.push_back({dimension, weight});
  }
  void Into(SeriesMeasurement* m) {
    m->dimensionOverOrigins = summary_.Result();
    if (!interval_ || sample_.empty()) return;
    m->dimensionLow = WeightedPercentile(sample_, 2.5);
    m->dimensionHigh = WeightedPercentile(sample_, 97.5);
  }

 private:
  bool interval_;
  SummaryAccumulator summary_;
  std::vector<WeightedValue> sample_;
};

// Each origin class is counted and fitted once and enters the figures over origins as often as
// the origins it stands for.
void MeasureOverOrigins(const WindowMask& mask, const Region& region, const SeriesPlan& plan,
                        const SeriesCheckpoint& checkpoint, SeriesMeasurement* m) {
  const int side = plan.rasters.front();
  const AxisClasses across(plan.rasters, side, SideOf(region.x1, region.x2));
  const AxisClasses down(plan.rasters, side, SideOf(region.y1, region.y2));
  const bool every = CountsEveryOrigin(plan);
  std::vector<WeightedClass> spread;
  if (every) {
    m->origins = static_cast<std::int64_t>(side) * side;
  } else {
    const std::vector<GridOrigin> origins = SpreadOrigins(plan.origins.count, side);
    m->origins = static_cast<std::int64_t>(origins.size());
    spread = SpreadClasses(origins, across, down);
  }
  const std::size_t rasters = plan.rasters.size();
  std::vector<RasterCounts> counts;
  counts.reserve(rasters);
  for (std::size_t k = 0; k < rasters; ++k) {
    Reach(checkpoint);
    counts.emplace_back(mask, region, plan.rasters[k], plan.boxes, NeededShiftClasses(k, spread, across, down));
  }

  // Over every origin a raster's counts are its table's, each entry as often as the origins of
  // its shift classes; over spread origins they are taken origin class by origin class.
  std::vector<CountAccumulator> overOrigins(rasters);
  if (every) {
    for (std::size_t k = 0; k < rasters; ++k) overOrigins[k] = OverEveryOrigin(counts[k].Table(), k, across, down);
  } else {
    for (const WeightedClass& c : spread)
      for (std::size_t k = 0; k < rasters; ++k)
        overOrigins[k].AddRepeated(counts[k].At(across.ShiftClassOf(k, c.across), down.ShiftClassOf(k, c.down)).first,
                                   c.weight);
  }
  for (std::size_t k = 0; k < rasters; ++k) {
    const SampleSummary summary = overOrigins[k].Result();
    m->rasters.push_back({plan.rasters[k], static_cast<std::int64_t>(*summary.minimum), summary});
  }
  SetFitRange(plan, m);

  OriginDimensions dimensions(plan.origins);
  const std::span<const int> fitted = std::span(plan.rasters).subspan(m->fitBegin, m->fitEnd - m->fitBegin);
  const DimensionFit fit(fitted);
  std::vector<double> lnAtOrigin(fitted.size());
  const auto add = [&](int a, int d, std::int64_t weight) {
    for (std::size_t k = m->fitBegin; k < m->fitEnd; ++k)
      lnAtOrigin[k - m->fitBegin] = counts[k].At(across.ShiftClassOf(k, a), down.ShiftClassOf(k, d)).second;
    if (const std::optional<double> dimension = fit.OfLogs(lnAtOrigin)) dimensions.Add(*dimension, weight);
  };
  if (every) {
    for (int d = 0; d < down.Count(); ++d) {
      Reach(checkpoint);
      for (int a = 0; a < across.Count(); ++a) add(a, d, across.Weight(a) * down.Weight(d));
    }
  } else {
    for (std::size_t i = 0; i < spread.size(); ++i) {
      if (i % kClassesBetweenCheckpoints == 0) Reach(checkpoint);
      add(spread[i].across, spread[i].down, spread[i].weight);
    }
  }
  dimensions.Into(m);
}

// The shifts of one raster of the half plan, in the order of the origins of its fit.
std::array<GridOrigin, 4> HalfShifts(int raster) {
  const int h = raster / 2;
  return {{{0, 0}, {h, 0}, {0, h}, {h, h}}};
}

void MeasureOverHalfShifts(const WindowMask& mask, const Region& region, const SeriesPlan& plan,
                           const SeriesCheckpoint& checkpoint, SeriesMeasurement* m) {
  constexpr std::size_t kShifts = 4;
  const std::size_t rasters = plan.rasters.size();
  std::vector<std::array<std::int64_t, kShifts>> counts(rasters);
  for (std::size_t k = 0; k < rasters; ++k) {
    Reach(checkpoint);
    const std::array<GridOrigin, 4> shifts = HalfShifts(plan.rasters[k]);
    CountAccumulator spread;
    for (std::size_t i = 0; i < kShifts; ++i) {
      counts[k][i] = CountBoxesOf(plan.boxes, mask, region, plan.rasters[k], shifts[i].dx, shifts[i].dy);
      spread.Add(counts[k][i]);
    }
    const SampleSummary summary = spread.Result();
    m->rasters.push_back({plan.rasters[k], static_cast<std::int64_t>(*summary.minimum), summary});
  }
  m->origins = kShifts;
  SetFitRange(plan, m);
  const DimensionFit fit(std::span(plan.rasters).subspan(m->fitBegin, m->fitEnd - m->fitBegin));
  OriginDimensions dimensions(plan.origins);
  std::vector<std::int64_t> atOrigin;
  for (std::size_t i = 0; i < kShifts; ++i) {
    atOrigin.clear();
    for (std::size_t k = m->fitBegin; k < m->fitEnd; ++k) atOrigin.push_back(counts[k][i]);
    if (const std::optional<double> dimension = fit.Of(atOrigin)) dimensions.Add(*dimension, 1);
  }
  dimensions.Into(m);
}

std::uint64_t Saturated(long double value) {
  constexpr auto kMost = static_cast<long double>(UINT64_MAX);
  return value >= kMost ? UINT64_MAX : static_cast<std::uint64_t>(value);
}

}  // namespace

SeriesCost CostOf(const SeriesPlan& plan, const Region& region) {
  SeriesCost cost;
  if (plan.origins.kind == OriginPlan::Kind::Single || plan.rasters.empty()) {
    cost.originClasses = 1;
    return cost;
  }
  if (plan.origins.kind == OriginPlan::Kind::Half) {
    cost.originClasses = 4;
    return cost;
  }
  const std::int64_t width = SideOf(region.x1, region.x2), height = SideOf(region.y1, region.y2);
  const int side = plan.rasters.front();
  // The tables all stay until the fits are made; the planes and counters of one table at a time.
  long double tables = 0, largestPass = 0;
  for (const int raster : plan.rasters) {
    const long double columns = ShiftClassCount(raster, width), rows = ShiftClassCount(raster, height);
    tables += 8 * columns * rows;
    const long double planeWidth = static_cast<long double>(width) + columns + 64;
    largestPass = std::max(largestPass, planeWidth * (static_cast<long double>(height) + rows) / 8 + planeWidth * rows + 4 * planeWidth);
  }
  const long double sides = static_cast<long double>(side) * side;
  long double origins = 0;
  if (!CountsEveryOrigin(plan)) {
    const long double count = static_cast<long double>(plan.origins.count);
    // The origins, their classes being sorted, and the record of the origins already met.
    origins = 56 * count + (sides <= kSpreadBitmapOrigins ? sides / 8 : 48 * count);
  }
  const long double axes = 2 * (4.0L + 4.0L * plan.rasters.size()) * side;
  cost.bytes = Saturated(tables + largestPass + origins + axes);
  // Sorting the shifts into classes takes a look per raster and shift; the fits a count per
  // raster and class. Where the first is already past any reasonable amount the classes are not
  // worked out.
  const long double classifying = static_cast<long double>(plan.rasters.size()) * side;
  if (classifying > static_cast<long double>(kSeriesWorkLimit)) {
    cost.originClasses = Saturated(sides);
    return cost;
  }
  const AxisClasses across(plan.rasters, side, width), down(plan.rasters, side, height);
  const long double classes = static_cast<long double>(across.Count()) * down.Count();
  cost.originClasses = Saturated(CountsEveryOrigin(plan) ? classes : std::min(classes, static_cast<long double>(plan.origins.count)));
  // D at each origin class is kept for its percentiles.
  if (GivesDimensionInterval(plan.origins))
    cost.bytes = Saturated(static_cast<long double>(cost.bytes) + sizeof(WeightedValue) * static_cast<long double>(cost.originClasses));
  return cost;
}

std::optional<std::string> MemoryProblem(std::uint64_t bytes) {
  const auto gigabytes = [](std::uint64_t amount) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(amount) / (1 << 30));
    return std::string(text);
  };
  if (bytes <= kSeriesMemoryLimit) return std::nullopt;
  return "would need " + gigabytes(bytes) + " of memory, more than the " + gigabytes(kSeriesMemoryLimit) +
         " a count may take";
}

std::optional<std::string> LimitProblem(const SeriesPlan& plan, const Region& region) {
  const SeriesCost cost = CostOf(plan, region);
  if (std::optional<std::string> problem = MemoryProblem(cost.bytes)) return problem;
  const long double work = static_cast<long double>(cost.originClasses) * static_cast<long double>(plan.rasters.size());
  if (work > static_cast<long double>(kSeriesWorkLimit))
    return "would fit the rasters at " + std::to_string(cost.originClasses) +
           " different placements of the grid, more than a count may take (" + std::to_string(kSeriesWorkLimit) +
           " counts in all)";
  return std::nullopt;
}

bool GivesDimensionInterval(const OriginPlan& origins) {
  return origins.kind == OriginPlan::Kind::All ||
         (origins.kind == OriginPlan::Kind::Spread && origins.count >= kFewestIntervalOrigins);
}

SeriesMeasurement MeasureSeries(const WindowMask& mask, const Region& region, const SeriesPlan& plan,
                                const SeriesCheckpoint& checkpoint) {
  SeriesMeasurement m;
  if (plan.origins.kind == OriginPlan::Kind::Single) {
    for (const int raster : plan.rasters) {
      Reach(checkpoint);
      const std::int64_t boxes = plan.grid == Grid::Seed ? CountSeedBoxes(mask, region, raster)
                                                         : CountBoxesOf(plan.boxes, mask, region, raster, 0, 0);
      m.rasters.push_back({raster, boxes, std::nullopt});
    }
    SetFitRange(plan, &m);
  } else if (plan.origins.kind == OriginPlan::Kind::Half) {
    MeasureOverHalfShifts(mask, region, plan, checkpoint, &m);
  } else {
    MeasureOverOrigins(mask, region, plan, checkpoint, &m);
  }
  m.pairDimensions = PairDimensions(m.rasters);
  m.fit = FitLogLog(CountsOf(m.FittedRasters()));
  return m;
}

}  // namespace measure

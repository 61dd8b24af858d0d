#include "measure/series_measurement.h"

#include <algorithm>
#include <unordered_map>

#include "measure/grid_origins.h"

namespace measure {

namespace {

// Counting every origin of a raster in one pass costs about as much as counting some tens of
// origins one by one; its table is kept only up to this many origins (128 MB).
constexpr std::int64_t kSinglyCountedOrigins = 16;
constexpr std::int64_t kLargestOriginTable = std::int64_t{4096} * 4096;

// The counts of one raster at the grid origins a series needs: the whole table of its
// raster x raster origins when the series needs many of them, else each origin counted alone.
class OriginCounts {
 public:
  OriginCounts(const WindowMask& mask, const Region& region, int raster, const std::vector<GridOrigin>& origins,
               bool everyOrigin)
      : raster_(raster) {
    std::vector<std::int64_t> residues;
    residues.reserve(origins.size());
    for (const GridOrigin& o : origins) residues.push_back(Residue(o));
    std::sort(residues.begin(), residues.end());
    residues.erase(std::unique(residues.begin(), residues.end()), residues.end());
    const std::int64_t cells = static_cast<std::int64_t>(raster) * raster;
    const auto needed = static_cast<std::int64_t>(residues.size());
    if (everyOrigin || needed == cells || (needed > kSinglyCountedOrigins && cells <= kLargestOriginTable)) {
      table_ = CountAllOrigins(mask, region, raster);
      return;
    }
    for (const std::int64_t residue : residues)
      single_[residue] = CountCoveringBoxes(mask, region, raster, static_cast<int>(residue % raster),
                                            static_cast<int>(residue / raster));
  }

  std::int64_t At(const GridOrigin& origin) const {
    const std::int64_t residue = Residue(origin);
    return table_.empty() ? single_.at(residue) : table_[static_cast<std::size_t>(residue)];
  }

 private:
  std::int64_t Residue(const GridOrigin& o) const {
    return static_cast<std::int64_t>(o.dy % raster_) * raster_ + o.dx % raster_;
  }

  int raster_;
  std::vector<std::int64_t> table_;
  std::unordered_map<std::int64_t, std::int64_t> single_;
};

std::vector<std::optional<double>> PairDimensions(const std::vector<RasterSeries>& rasters) {
  std::vector<std::optional<double>> pairs;
  for (std::size_t k = 1; k < rasters.size(); ++k)
    pairs.push_back(PairDimension({rasters[k - 1].raster, rasters[k - 1].boxes}, {rasters[k].raster, rasters[k].boxes}));
  return pairs;
}

std::vector<RasterCount> CountsOf(const std::vector<RasterSeries>& rasters) {
  std::vector<RasterCount> counts;
  for (const RasterSeries& r : rasters) counts.push_back({r.raster, r.boxes});
  return counts;
}

void MeasureOverOrigins(const WindowMask& mask, const Region& region, const SeriesPlan& plan, SeriesMeasurement* m) {
  const int side = plan.rasters.front();
  const std::vector<GridOrigin> origins =
      plan.origins == OriginPlan::All ? EveryOrigin(side) : SpreadOrigins(plan.originCount, side);
  m->origins = static_cast<std::int64_t>(origins.size());
  std::vector<OriginCounts> counts;
  for (const int raster : plan.rasters) {
    counts.emplace_back(mask, region, raster, origins, plan.origins == OriginPlan::All);
    CountAccumulator spread;
    for (const GridOrigin& o : origins) spread.Add(counts.back().At(o));
    const SampleSummary summary = spread.Result();
    m->rasters.push_back({raster, static_cast<std::int64_t>(*summary.minimum), summary});
  }
  SummaryAccumulator dimensions;
  const DimensionFit fit(plan.rasters);
  std::vector<std::int64_t> atOrigin(plan.rasters.size());
  for (const GridOrigin& o : origins) {
    for (std::size_t r = 0; r < plan.rasters.size(); ++r) atOrigin[r] = counts[r].At(o);
    if (const std::optional<double> d = fit.Of(atOrigin)) dimensions.Add(*d);
  }
  m->dimensionOverOrigins = dimensions.Result();
}

}  // namespace

SeriesMeasurement MeasureSeries(const WindowMask& mask, const Region& region, const SeriesPlan& plan) {
  SeriesMeasurement m;
  if (plan.origins == OriginPlan::Seed) {
    for (const int raster : plan.rasters) m.rasters.push_back({raster, CountSeedBoxes(mask, region, raster), std::nullopt});
  } else {
    MeasureOverOrigins(mask, region, plan, &m);
  }
  m.pairDimensions = PairDimensions(m.rasters);
  m.fit = FitLogLog(CountsOf(m.rasters));
  return m;
}

}  // namespace measure

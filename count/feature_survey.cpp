#include "count/feature_survey.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "count/sphere_pixel_areas.h"
#include "measure/boundary_mask.h"
#include "measure/fit_range.h"
#include "measure/fit_warnings.h"
#include "measure/perimeter_area_fit.h"
#include "measure/sample_values.h"
#include "measure/selection_facts.h"
#include "measure/series_measurement.h"
#include "platform/parallel_chunks.h"
#include "platform/processor_share.h"

namespace {

constexpr double kSquareMetresPerSquareCentimetre = 1e-4;
constexpr double kSquareMetresPerSquareMegametre = 1e12;

// BUNIT of a line-of-sight magnetogram: gauss, in any letter case, or its symbol G.
bool IsMagnetogram(const std::optional<std::string>& bunit) {
  if (!bunit) return false;
  std::string unit;
  for (const char c : *bunit)
    if (c != ' ') unit += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return unit == "gauss" || unit == "g";
}

// The sums over one feature's pixels.
struct PixelSums {
  double area = 0;  // on the sphere, m^2
  bool areaKnown = true;
  std::int64_t defined = 0;
  double valueMin = std::numeric_limits<double>::infinity(), valueMax = -valueMin, valueSum = 0;
  double flux = 0, absoluteFlux = 0;  // B times m^2
  bool fluxKnown = true;
  std::int64_t relativeCount = 0;
  double relativeMin = std::numeric_limits<double>::infinity(), relativeSum = 0;
};

// I / I_QS(mu) at a pixel of the plane, mu as the relative window takes it (seen from far away).
std::optional<double> RelativeAt(const RelativeScale& scale, int column, int row, double value) {
  const double dx = column - scale.disk.centreColumn, dy = row - scale.disk.centreRow;
  const double d2 = (dx * dx + dy * dy) / (scale.disk.radius * scale.disk.radius);
  if (!(d2 < 1)) return std::nullopt;
  const double quiet = scale.profile.At(std::sqrt(1 - d2));
  if (!(quiet > 0)) return std::nullopt;
  return value / quiet;
}

// Where the features' values are read: the frame's samples, or the selected pixels' values
// gathered as a frame counted in blocks passed.
struct FeatureValues {
  const CountSource& source;
  const measure::WindowMask& selection;
  const SelectedValues* gathered;

  // The values of `count` (at most measure::kValuesPerWord) selected pixels of a row from
  // `first` on.
  const double* Read(int row, int first, int count, double* into) const {
    if (gathered) return gathered->At(selection, row, first);
    measure::ReadPhysicalValues(source.Samples(), row, first, count, into);
    return into;
  }
};

// The sums over one feature's runs (in the scan order, a row's runs one after another), each
// pixel corner taken to the sphere once.
void SumFeature(std::span<const measure::FeatureRun> runs, const FeatureValues& read, SpherePixelAreas& areas,
                const std::optional<RelativeScale>& relative, bool magnetogram, PixelSums& s) {
  double buffer[measure::kValuesPerWord];
  std::vector<SpherePixelAreas::Span> rowRuns;
  for (std::size_t r = 0; r < runs.size();) {
    const int row = runs[r].row;
    rowRuns.clear();
    std::size_t end = r;
    for (; end < runs.size() && runs[end].row == row; ++end) rowRuns.push_back({runs[end].first, runs[end].last});
    const std::span<const double> rowAreas = areas.RowAreas(row, rowRuns);
    for (; r < end; ++r) {
      const measure::FeatureRun& run = runs[r];
      for (int first = run.first; first <= run.last; first += measure::kValuesPerWord) {
        const int count = std::min(measure::kValuesPerWord, run.last - first + 1);
        const double* values = read.Read(run.row, first, count, buffer);
        for (int k = 0; k < count; ++k) {
          const int column = first + k;
          const double value = values[k];
          const double area = rowAreas[static_cast<std::size_t>(column - areas.FirstColumn())];
          if (std::isnan(area)) s.areaKnown = false;
          else s.area += area;
          if (std::isnan(value)) {
            s.fluxKnown = false;
            continue;
          }
          ++s.defined;
          s.valueMin = std::min(s.valueMin, value), s.valueMax = std::max(s.valueMax, value), s.valueSum += value;
          if (magnetogram && !std::isnan(area)) {
            const double squareCentimetres = area / kSquareMetresPerSquareCentimetre;
            s.flux += value * squareCentimetres, s.absoluteFlux += std::fabs(value) * squareCentimetres;
          }
          if (relative) {
            if (const std::optional<double> ratio = RelativeAt(*relative, column, run.row, value)) {
              ++s.relativeCount;
              s.relativeMin = std::min(s.relativeMin, *ratio), s.relativeSum += *ratio;
            }
          }
        }
      }
    }
  }
}

// The kept features (index k, numbers[k] != 0) in groups of a few dozen, each group one piece of
// work for a thread: a feature's figures are its own, made by one thread in one order, the same
// whatever the number of threads.
constexpr std::size_t kFeaturesPerGroup = 48;

std::vector<std::vector<std::size_t>> GroupsOfKept(const std::vector<std::int64_t>& numbers) {
  std::vector<std::vector<std::size_t>> groups;
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (numbers[k] == 0) continue;
    if (groups.empty() || groups.back().size() == kFeaturesPerGroup) groups.emplace_back();
    groups.back().push_back(k);
  }
  return groups;
}

// The feature's own dimension: its pixels (or their outline) counted over its bounding box with
// the covering grid at the rasters of the request (those it leaves to the region chosen over the
// box, as for a region), the fit's range and warnings by the request's rules.
void MeasureOwnDimension(std::span<const measure::FeatureRun> runs, const measure::FeatureShape& shape,
                         const CountRequest& request, measure::ScanOrder order, FeatureRecord& record) {
  measure::WindowMask mask = measure::FeatureMask(runs, shape, order);
  if (request.counted == CountedPixels::Boundary) mask = measure::BoundaryMask(mask);
  const measure::Region box{1, 1, mask.width(), mask.height()};
  measure::SeriesPlan plan = request.plan;
  plan.grid = measure::Grid::Cover;
  plan.origins = {};
  if (plan.rasters.empty()) plan.rasters = measure::RangeCandidates(box);
  const measure::SeriesMeasurement measured = measure::MeasureSeries(mask, box, plan);
  record.d = measured.fit.dimension;
  record.dSe = measured.fit.dimensionError;
  measure::SelectionFacts facts;
  facts.selectedPixels = shape.area;
  facts.regionWidth = box.x2, facts.regionHeight = box.y2;
  for (const measure::RasterSeries& r : measured.FittedRasters())
    if (r.boxes > 0) {
      facts.inCutBoxes = measure::SelectionInCutBoxes(mask, box, plan, r.raster);
      break;
    }
  record.warnings = measure::FitWarnings(measured, facts);
}

void TakeSums(const PixelSums& s, double hemisphere, bool magnetogram, bool relative, FeatureRecord& record) {
  if (s.areaKnown) {
    record.areaMsh = s.area / hemisphere * 1e6;
    record.areaMm2 = s.area / kSquareMetresPerSquareMegametre;
  }
  if (s.defined > 0) {
    record.valueMin = s.valueMin, record.valueMax = s.valueMax, record.valueSum = s.valueSum;
    record.valueMean = s.valueSum / static_cast<double>(s.defined);
  }
  if (relative && s.relativeCount > 0) {
    record.relMin = s.relativeMin;
    record.relMean = s.relativeSum / static_cast<double>(s.relativeCount);
  }
  if (magnetogram && s.areaKnown && s.fluxKnown) {
    record.fluxMx = s.flux;
    record.fluxAbsMx = s.absoluteFlux;
  }
}

FeaturePopulation PopulationOf(const std::vector<FeatureRecord>& records, std::int64_t small, std::int64_t fitFrom) {
  FeaturePopulation population;
  population.features = static_cast<std::int64_t>(records.size());
  population.small = small;
  std::vector<measure::FeatureSize> sizes;
  double msh = 0;
  bool mshKnown = true;
  for (const FeatureRecord& r : records) {
    population.areaTotalPx += r.areaPx;
    if (r.areaMsh) msh += *r.areaMsh;
    else mshKnown = false;
    sizes.push_back({r.areaPx, r.perimeterPx});
  }
  if (mshKnown) population.areaTotalMsh = msh;
  const measure::PerimeterAreaFit fit = measure::FitPerimeterArea(sizes, fitFrom);
  population.dPa = fit.dimension, population.dPaSe = fit.dimensionError, population.dPaR2 = fit.rSquared;
  population.dPaPoints = fit.points;
  return population;
}

}  // namespace

Outcome<SurveyedFeatures> SurveyFeatures(const measure::WindowMask& selection, const CountSource& source,
                                         const measure::Region& region, const CountRequest& request,
                                         const std::optional<RelativeScale>& relative,
                                         const SelectedValues* gathered) {
  const measure::ScanOrder order = source.rowsFromBottom ? measure::ScanOrder::BottomUp : measure::ScanOrder::TopDown;
  Outcome<measure::FeatureLabels> labelled =
      measure::LabelFeatures(selection, region, request.connectivity.value_or(measure::Connectivity::Eight), order);
  if (!labelled) return Failure{labelled.reason()};
  SurveyedFeatures surveyed;
  surveyed.labels = std::move(*labelled);
  const measure::FeatureLabels& labels = surveyed.labels;
  const std::int64_t smallest = request.minimumFeatureArea.value_or(kDefaultMinimumFeatureArea);
  std::int64_t small = 0;
  surveyed.numbers.assign(labels.features.size(), 0);
  std::int64_t next = 1;
  for (std::size_t k = 0; k < labels.features.size(); ++k) {
    if (labels.features[k].area >= smallest) surveyed.numbers[k] = next++;
    else ++small;
  }

  const bool magnetogram = IsMagnetogram(source.coordinates.Bunit());
  const measure::RunsByFeature runs = measure::GatherRuns(labels);
  const std::vector<std::vector<std::size_t>> groups = GroupsOfKept(surveyed.numbers);
  // Each kept feature's sums (number n at n - 1: the features left out, perhaps millions of
  // single pixels, take no room) and its own dimension, on the threads of the processors' share
  // where the frame's corners go through our own projection or nowhere: WCSLIB keeps its errors
  // in the frame's one struct, so a frame it projects is measured on one thread.
  const std::size_t kept = static_cast<std::size_t>(next - 1);
  std::vector<PixelSums> sums(kept);
  std::vector<FeatureRecord>& records = surveyed.survey.features;
  records.resize(kept);
  const SolarCoordinates& solar = source.coordinates;
  const bool wcslib = solar.HasWorldCoordinates() && solar.ObserverDistance() && solar.Gnomonic() == nullptr;
  const FeatureValues values{source, selection, gathered};
  const ProcessorShare share;
  RunChunks(groups.size(), wcslib ? 1 : share.Threads(), [&](std::size_t g) {
    SpherePixelAreas areas(solar, source.height, source.rowsFromBottom);
    for (const std::size_t k : groups[g]) {
      const measure::FeatureShape& shape = labels.features[k];
      const std::size_t at = static_cast<std::size_t>(surveyed.numbers[k] - 1);
      areas.Cover(shape.column1, shape.column2);
      SumFeature(runs.Of(k), values, areas, relative, magnetogram, sums[at]);
      MeasureOwnDimension(runs.Of(k), shape, request, order, records[at]);
    }
  });
  const double radius = source.coordinates.SolarRadius();
  const double hemisphere = 2 * std::numbers::pi * radius * radius;
  const int height = source.height;
  for (std::size_t k = 0; k < labels.features.size(); ++k) {
    if (surveyed.numbers[k] == 0) continue;
    const measure::FeatureShape& shape = labels.features[k];
    FeatureRecord& r = records[static_cast<std::size_t>(surveyed.numbers[k] - 1)];
    r.number = surveyed.numbers[k];
    const double area = static_cast<double>(shape.area);
    const double meanColumn = static_cast<double>(shape.sumColumns) / area;
    const double meanRow = static_cast<double>(shape.sumRows) / area;
    r.x1 = shape.column1 + 1, r.x2 = shape.column2 + 1;
    r.cx = meanColumn + 1;
    if (source.rowsFromBottom) {
      r.y1 = height - shape.row2, r.y2 = height - shape.row1;
      r.cy = height - meanRow;
    } else {
      r.y1 = shape.row1 + 1, r.y2 = shape.row2 + 1;
      r.cy = meanRow + 1;
    }
    r.areaPx = shape.area;
    r.perimeterPx = shape.perimeter;
    r.boundaryPx = shape.boundary;
    r.place = PlaceOf(source.coordinates, {r.cx, r.cy});
    TakeSums(sums[static_cast<std::size_t>(r.number - 1)], hemisphere, magnetogram, relative.has_value(), r);
  }
  surveyed.survey.population =
      PopulationOf(records, small, request.perimeterAreaMinimum.value_or(kDefaultPerimeterAreaMinimum));
  return surveyed;
}

std::optional<NestedWindows> NestedWindowsOf(const std::vector<CountWindow>& windows) {
  if (windows.size() != 2 || WindowKindName(windows[0]) != WindowKindName(windows[1])) return std::nullopt;
  constexpr double kOpen = std::numeric_limits<double>::infinity();
  const auto within = [&](const CountWindow& inner, const CountWindow& outer) {
    return WindowLow(outer).value_or(-kOpen) <= WindowLow(inner).value_or(-kOpen) &&
           WindowHigh(inner).value_or(kOpen) <= WindowHigh(outer).value_or(kOpen);
  };
  if (within(windows[1], windows[0])) return NestedWindows{0, 1};
  if (within(windows[0], windows[1])) return NestedWindows{1, 0};
  return std::nullopt;
}

void LinkNestedFeatures(SurveyedFeatures& outer, const SurveyedFeatures& inner) {
  // The outer runs of each row, in column order, to find the run that holds a pixel.
  std::vector<const measure::FeatureRun*> byRow;
  std::vector<std::size_t> rowStart;
  int firstRow = 0;
  if (!outer.labels.runs.empty()) {
    int low = outer.labels.runs.front().row, high = low;
    for (const measure::FeatureRun& run : outer.labels.runs) low = std::min(low, run.row), high = std::max(high, run.row);
    firstRow = low;
    rowStart.assign(static_cast<std::size_t>(high - low) + 2, 0);
    for (const measure::FeatureRun& run : outer.labels.runs) ++rowStart[run.row - low + 1];
    for (std::size_t k = 1; k < rowStart.size(); ++k) rowStart[k] += rowStart[k - 1];
    byRow.resize(outer.labels.runs.size());
    std::vector<std::size_t> next(rowStart.begin(), rowStart.end() - 1);
    for (const measure::FeatureRun& run : outer.labels.runs) byRow[next[run.row - low]++] = &run;
  }
  const auto outerFeatureAt = [&](int row, int column) -> std::optional<int> {
    const int k = row - firstRow;
    if (k < 0 || static_cast<std::size_t>(k) + 1 >= rowStart.size()) return std::nullopt;
    const auto begin = byRow.begin() + static_cast<std::ptrdiff_t>(rowStart[k]);
    const auto end = byRow.begin() + static_cast<std::ptrdiff_t>(rowStart[k + 1]);
    const auto at = std::upper_bound(begin, end, column, [](int c, const measure::FeatureRun* run) { return c < run->first; });
    if (at == begin || (*(at - 1))->last < column) return std::nullopt;
    return (*(at - 1))->feature;
  };

  std::vector<FeatureRecord*> recordOf(outer.labels.features.size(), nullptr);
  for (std::size_t k = 0, r = 0; k < outer.numbers.size(); ++k)
    if (outer.numbers[k] != 0) recordOf[k] = &outer.survey.features[r++];
  for (FeatureRecord& record : outer.survey.features) {
    record.inner.emplace();
    record.innerAreaPx = 0;
    // An outer feature's area on the sphere is known when each of its pixels' is, and so then is
    // that of every feature inside it.
    if (record.areaMsh) record.innerAreaMsh = 0.0;
  }
  // Each inner feature lies wholly in one outer feature: the one that holds its first pixel.
  std::vector<bool> seen(inner.labels.features.size(), false);
  std::size_t r = 0;
  std::vector<const FeatureRecord*> innerRecordOf(inner.labels.features.size(), nullptr);
  for (std::size_t k = 0; k < inner.numbers.size(); ++k)
    if (inner.numbers[k] != 0) innerRecordOf[k] = &inner.survey.features[r++];
  for (const measure::FeatureRun& run : inner.labels.runs) {
    if (seen[run.feature]) continue;
    seen[run.feature] = true;
    const FeatureRecord* within = innerRecordOf[run.feature];
    if (within == nullptr) continue;
    const std::optional<int> holder = outerFeatureAt(run.row, run.first);
    if (!holder || recordOf[*holder] == nullptr) continue;
    FeatureRecord& record = *recordOf[*holder];
    record.inner->push_back(within->number);
    *record.innerAreaPx += within->areaPx;
    if (record.innerAreaMsh && within->areaMsh) *record.innerAreaMsh += *within->areaMsh;
  }
}

#include "count/count_measure.h"

#include <algorithm>
#include <cmath>
#include <cassert>
#include <memory>
#include <optional>
#include <vector>

#include "count/count_multifractal.h"
#include "count/feature_survey.h"
#include "count/grey_window_mask.h"
#include "count/grid_corner.h"
#include "count/moved_windows.h"
#include "count/block_masks.h"
#include "measure/fit_warnings.h"
#include "measure/selection_facts.h"
#include "measure/boundary_mask.h"
#include "measure/lacunarity.h"
#include "measure/limb_darkening.h"
#include "measure/multifractal_measure.h"
#include "measure/value_mask.h"

namespace {

// A window's pixels and the region's pixels it can never hold; for a relative window, the disk
// and quiet-Sun profile it selects by.
struct Selection {
  measure::WindowMask mask;
  std::int64_t undefined = 0;
  std::optional<RelativeScale> relative;
  // The selected pixels' values, of a frame counted in blocks for its features.
  std::optional<SelectedValues> values;
};

// The disk in the plane's coordinates: from --disk when given (in the numbering of --region),
// else from the header's world coordinates.
Outcome<measure::SolarDisk> DiskOf(const CountSource& source, const std::optional<DiskArgument>& given) {
  const int height = source.height;
  if (given) {
    const PlanePosition centre =
        source.rowsFromBottom ? FitsToPlane({given->x, given->y}, height) : PlanePosition{given->x - 1, given->y - 1};
    return measure::SolarDisk{centre.column, centre.row, given->radius};
  }
  const std::optional<DiskInPixels> disk = source.coordinates.Disk();
  if (!disk)
    return Failure{"--relative needs the solar disk: this image's header gives no helioprojective coordinates with "
                   "square pixels and RSUN_OBS or RSUN_REF with DSUN_OBS; give --disk X,Y,R"};
  const PlanePosition centre = FitsToPlane(disk->centre, height);
  return measure::SolarDisk{centre.column, centre.row, disk->radius};
}

Outcome<RelativeScale> QuietSunOf(const CountSource& source, const std::optional<DiskArgument>& given, double minimumMu) {
  const Outcome<measure::SolarDisk> disk = DiskOf(source, given);
  if (!disk) return Failure{disk.reason()};
  measure::LimbFitSettings settings;
  settings.minimumMu = minimumMu;
  const std::optional<measure::QuietSunProfile> profile = measure::FitQuietSun(source.Samples(), *disk, settings);
  if (!profile)
    return Failure{"too little of the solar disk lies in the image to fit its limb darkening (fewer than " +
                   std::to_string(settings.degree + 1) + " bins of mu with " + std::to_string(settings.minimumBinPixels) +
                   " defined pixels)"};
  return RelativeScale{*disk, *profile};
}

// Builds each window's selection, fitting the quiet Sun at most once for the image.
class WindowSelector {
 public:
  WindowSelector(const CountSource& source, const measure::Region& region, const CountRequest& options)
      : source_(source), region_(region), options_(options) {}

  Outcome<Selection> operator()(const measure::BrightnessWindow& window) {
    if (source_.rowBlocks) return GreyOfBlocks(window);
    if (!levels_) {
      const SampleView samples = source_.Samples();
      levels_.emplace(samples, options_.mapping, source_.statistics ? *source_.statistics : StatisticsOf(samples));
    }
    GreyWindowSelection grey = GreyWindowMask(*levels_, source_.width, source_.height, window, region_);
    return Selection{std::move(grey.mask), grey.undefined, std::nullopt, std::nullopt};
  }

  Outcome<Selection> operator()(const measure::ValueWindow& window) {
    if (source_.rowBlocks) {
      std::int64_t undefined = 0;
      SelectedValueGatherer gatherer;
      Outcome<measure::WindowMask> mask =
          ValueMaskOfBlocks(*source_.rowBlocks, window, region_, &undefined, options_.features ? &gatherer : nullptr);
      if (!mask) return Failure{mask.reason()};
      Selection selection{std::move(*mask), undefined, std::nullopt, std::nullopt};
      if (options_.features) selection.values = gatherer.Finish(selection.mask);
      return selection;
    }
    const SampleView view = source_.Samples();
    Selection selection{measure::ValueMask(view, window), 0, std::nullopt, std::nullopt};
    // Over the whole image, with a scaling that makes no NaN of a defined sample, the undefined
    // pixels are those the source counted as it was read: no pass over the plane for them.
    const bool whole = region_.x1 <= 1 && region_.y1 <= 1 && region_.x2 >= source_.width && region_.y2 >= source_.height;
    const bool plainScaling = std::isfinite(view.scale) && std::isfinite(view.zero) && view.scale != 0;
    if (source_.undefined > 0)
      selection.undefined = whole && plainScaling ? source_.undefined
                                                  : measure::CountUndefined(measure::DefinedMask(view), region_);
    return selection;
  }

  Outcome<Selection> operator()(const measure::RelativeWindow& window) {
    if (!quietSun_ || quietSunMu_ != window.minimumMu) {
      quietSun_ = QuietSunOf(source_, options_.disk, window.minimumMu);
      quietSunMu_ = window.minimumMu;
    }
    if (!*quietSun_) return Failure{quietSun_->reason()};
    const SampleView view = source_.Samples();
    const RelativeScale& sun = **quietSun_;
    Selection selection{measure::RelativeMask(view, sun.disk, sun.profile, window), 0, sun, std::nullopt};
    selection.undefined = RelativeUndefined(view, sun, window.minimumMu);
    return selection;
  }

 private:
  // The region's pixels that a relative window can never hold, found a band of rows at a time,
  // so that beside the window's mask no second one of the frame is held.
  std::int64_t RelativeUndefined(const SampleView& view, const RelativeScale& sun, double minimumMu) const {
    constexpr int kBandRows = 256;
    std::int64_t undefined = 0;
    for (int top = 0; top < view.height; top += kBandRows) {
      const int rows = std::min(kBandRows, view.height - top);
      undefined += measure::CountUndefined(measure::RelativeDefinedMaskOfRows(view, sun.disk, sun.profile, minimumMu, top, rows),
                                           {region_.x1, region_.y1 - top, region_.x2, region_.y2 - top});
    }
    return undefined;
  }

  // A grey window of a source read in blocks: the frame's extremes in a first pass (once for
  // the image), the mask in a second.
  Outcome<Selection> GreyOfBlocks(const measure::BrightnessWindow& window) {
    // The percentiles of a stretch need the whole frame (CountsInBlocks).
    assert(options_.mapping.kind != GreyMapping::Kind::Stretch);
    if (!levels_) {
      const Outcome<PlaneStatistics> statistics = StatisticsOfBlocks(*source_.rowBlocks);
      if (!statistics) return Failure{statistics.reason()};
      levels_.emplace(source_.rowBlocks->Form().View(), options_.mapping, *statistics);
    }
    Outcome<GreyWindowSelection> grey = GreyWindowMaskOfBlocks(*source_.rowBlocks, *levels_, window, region_);
    if (!grey) return Failure{grey.reason()};
    return Selection{std::move(grey->mask), grey->undefined, std::nullopt, std::nullopt};
  }

  const CountSource& source_;
  const measure::Region& region_;
  const CountRequest& options_;
  std::optional<Outcome<RelativeScale>> quietSun_;
  // The grey levels of the samples, worked out at the first grey window.
  std::optional<PlaneLevels> levels_;
  double quietSunMu_ = 0;
};

FitsPixel CentreOf(const measure::Region& r) { return {(r.x1 + r.x2) / 2.0, (r.y1 + r.y2) / 2.0}; }

// The pixels to count: the selection's, or their outline.
measure::WindowMask CountedMask(measure::WindowMask selection, CountedPixels counted) {
  if (counted == CountedPixels::Boundary) return measure::BoundaryMask(selection);
  // Returned by its name, so that it is moved rather than copied.
  return selection;
}

// The facts of the selection that its warnings weigh, the cut boxes seen from the grid's corner.
measure::SelectionFacts FactsOf(std::int64_t selected, measure::WindowMask& counted, const CountSource& source,
                                const measure::Region& region, const measure::SeriesPlan& plan,
                                const measure::SeriesMeasurement& m) {
  measure::SelectionFacts facts;
  facts.selectedPixels = selected;
  facts.regionWidth = static_cast<std::int64_t>(region.x2) - region.x1 + 1;
  facts.regionHeight = static_cast<std::int64_t>(region.y2) - region.y1 + 1;
  for (const measure::RasterSeries& r : m.FittedRasters())
    if (r.boxes > 0) {
      const bool fromBottom = GridCornerOf(source, plan.grid) == GridCorner::BottomLeft;
      const SourceRowOrder turned(counted, fromBottom);
      facts.inCutBoxes =
          measure::SelectionInCutBoxes(counted, fromBottom ? RegionInSource(region, source) : region, plan, r.raster);
      break;
    }
  return facts;
}

// D of the fit over the rasters that `nominal` fitted, from the counts of `m`.
std::optional<double> DimensionOverFitOf(const measure::SeriesMeasurement& nominal, const measure::SeriesMeasurement& m) {
  std::vector<measure::RasterCount> counts;
  for (std::size_t k = nominal.fitBegin; k < nominal.fitEnd; ++k) counts.push_back({m.rasters[k].raster, m.rasters[k].boxes});
  return measure::FitLogLog(counts).dimension;
}

// The smallest and largest D over the window as measured and the windows of its bounds moved,
// each counted over the same rasters and fitted over the same range.
void VaryWindow(const CountWindow& window, double delta, WindowSelector& select, const CountSource& source,
                const measure::Region& region, const measure::SeriesPlan& plan, CountedPixels countedPixels,
                const measure::SeriesCheckpoint& checkpoint, CountedImage* counted) {
  measure::SeriesPlan fixed = plan;
  fixed.chooseFitRange = false;
  std::vector<double> dimensions;
  if (counted->measurement.fit.dimension) dimensions.push_back(*counted->measurement.fit.dimension);
  for (const CountWindow& moved : MovedWindows(window, delta)) {
    Outcome<Selection> selection = std::visit(select, moved);
    if (!selection) continue;
    measure::WindowMask mask = CountedMask(std::move(selection->mask), countedPixels);
    const measure::SeriesMeasurement m = MeasureFromGridCorner(mask, source, region, fixed, checkpoint);
    if (const std::optional<double> d = DimensionOverFitOf(counted->measurement, m)) dimensions.push_back(*d);
  }
  if (dimensions.empty()) return;
  counted->varyLow = *std::min_element(dimensions.begin(), dimensions.end());
  counted->varyHigh = *std::max_element(dimensions.begin(), dimensions.end());
}

// mu in the image plane at the centre of the region (in the picture's numbering, rows from the
// top), of the disk the relative windows fit their limb darkening to.
std::optional<double> PlaneMuOf(const CountSource& source, const std::optional<DiskArgument>& given,
                                const measure::Region& region) {
  const Outcome<measure::SolarDisk> disk = DiskOf(source, given);
  if (!disk) return std::nullopt;
  return measure::PlaneMu(*disk, (region.x1 + region.x2) / 2.0 - 1, (region.y1 + region.y2) / 2.0 - 1);
}

}  // namespace

ObservationData ObservationOf(const SolarCoordinates& coordinates, const measure::Region& sourceRegion) {
  ObservationData o;
  o.dateObs = coordinates.DateObs();
  o.telescope = coordinates.Telescope();
  o.instrument = coordinates.Instrument();
  o.wavelength = coordinates.Wavelength();
  o.bunit = coordinates.Bunit();
  o.cdelt1 = coordinates.Cdelt1Arcsec();
  o.cdelt2 = coordinates.Cdelt2Arcsec();
  static_cast<SolarPlace&>(o) = PlaceOf(coordinates, CentreOf(sourceRegion));
  return o;
}

std::vector<Outcome<CountedImage>> MeasureCountSource(const std::string& argument, const CountSource& source,
                                                      const measure::Region& region, const CountRequest& options,
                                                      const measure::SeriesPlan& plan,
                                                      const measure::SeriesCheckpoint& checkpoint) {
  const measure::Region sourceRegion = RegionInSource(region, source);
  ObservationData observation = ObservationOf(source.coordinates, sourceRegion);
  observation.muPlane = PlaneMuOf(source, options.disk, region);
  WindowSelector select(source, region, options);
  std::vector<Outcome<CountedImage>> measured;
  std::vector<std::optional<SurveyedFeatures>> surveyed(options.windows.size());
  for (const CountWindow& window : options.windows) {
    Outcome<Selection> selection = std::visit(select, window);
    if (!selection) {
      measured.emplace_back(Failure{selection.reason()});
      continue;
    }
    if (options.features) {
      Outcome<SurveyedFeatures> features = SurveyFeatures(selection->mask, source, region, options, selection->relative,
                                                          selection->values ? &*selection->values : nullptr);
      if (!features) {
        const bool sides = options.connectivity == measure::Connectivity::Four;
        measured.emplace_back(Failure{WindowText(window) + ": " + features.reason() + "; narrow the window or the region" +
                                      (sides ? ", or join pixels that touch at a corner with --connectivity 8" : "")});
        continue;
      }
      surveyed[measured.size()] = std::move(*features);
    }
    const std::int64_t selected = measure::SelectedPixels(selection->mask, region);
    CountedImage counted;
    // A selection kept for the pictures is shared with the count where the count takes it as it
    // is, and copied where it takes its outline.
    std::shared_ptr<measure::WindowMask> kept;
    if (options.keepSelections) {
      kept = std::make_shared<measure::WindowMask>(std::move(selection->mask));
      counted.selection = kept;
      if (options.counted != CountedPixels::Area) selection->mask = CountedMask(measure::WindowMask(*kept), options.counted);
    } else {
      selection->mask = CountedMask(std::move(selection->mask), options.counted);
    }
    // Turned upside down and back while it is counted (SourceRowOrder): the same bits after.
    measure::WindowMask& mask = options.keepSelections && options.counted == CountedPixels::Area ? *kept : selection->mask;
    counted.name = argument;
    counted.window = window;
    counted.counted = options.counted;
    counted.region = sourceRegion;
    counted.grid = plan.grid;
    counted.gridCorner = GridCornerOf(source, plan.grid);
    counted.undefined = selection->undefined;
    counted.observation = observation;
    counted.hdu = source.hdu;
    counted.extname = source.hduName;
    counted.measureKind = options.measureKind;
    std::vector<int> rasters;
    switch (options.measureKind) {
      case MeasureKind::Occupancy:
        counted.measurement = MeasureFromGridCorner(mask, source, region, plan, checkpoint);
        counted.warnings =
            measure::FitWarnings(counted.measurement, FactsOf(selected, mask, source, region, plan, counted.measurement));
        if (options.vary)
          VaryWindow(window, *options.vary, select, source, region, plan, options.counted, checkpoint, &counted);
        for (const measure::RasterSeries& r : counted.measurement.rasters) rasters.push_back(r.raster);
        break;
      case MeasureKind::Multifractal: {
        counted.weight = options.weight.value_or(WeightKind::Abs);
        const SampleView samples = source.Samples();
        const RelativeScale* sun = selection->relative ? &*selection->relative : nullptr;
        // The warnings of the box counts of the same grids over the pixels that weigh something:
        // what the spectrum's occupied boxes show. How straight a fit is, each moment's own R^2
        // says (the spectrum's rows), not the count's.
        measure::WindowMask weighed = WeighedMask(samples, mask, region, counted.weight, sun);
        const measure::SeriesMeasurement boxes = MeasureFromGridCorner(weighed, source, region, plan, checkpoint);
        counted.warnings = measure::FitWarnings(
            boxes, FactsOf(measure::SelectedPixels(weighed, region), weighed, source, region, plan, boxes));
        std::erase_if(counted.warnings,
                      [](const measure::FitWarning& w) { return w.code == measure::FitWarningCode::NotStraight; });
        const measure::WeightRows weights =
            WeightRowsOf(samples, mask, region, counted.gridCorner == GridCorner::BottomLeft, counted.weight,
                         sun);
        counted.spectrum = measure::MeasureSpectrum(static_cast<std::int64_t>(region.x2) - region.x1 + 1,
                                                    static_cast<std::int64_t>(region.y2) - region.y1 + 1, weights,
                                                    plan, options.moments.value_or(DefaultMoments()), checkpoint);
        break;
      }
      case MeasureKind::Lacunarity:
        counted.lacunarity = measure::MeasureLacunarity(mask, region, plan.rasters, checkpoint);
        rasters = plan.rasters;
        break;
    }
    for (const int raster : rasters) {
      counted.observation.rasterArcsec.push_back(source.coordinates.RasterArcsec(raster));
      counted.observation.rasterMegametres.push_back(source.coordinates.RasterMegametres(raster));
    }
    measured.emplace_back(std::move(counted));
  }
  if (const std::optional<NestedWindows> nested = NestedWindowsOf(options.windows);
      nested && surveyed[nested->outer] && surveyed[nested->inner])
    LinkNestedFeatures(*surveyed[nested->outer], *surveyed[nested->inner]);
  for (std::size_t k = 0; k < measured.size(); ++k)
    if (measured[k] && surveyed[k]) measured[k]->features = std::move(surveyed[k]->survey);
  return measured;
}

std::optional<FitsPixel> FirstWindowCentroid(const CountSource& source, const measure::Region& region,
                                             const CountRequest& request) {
  WindowSelector select(source, region, request);
  const Outcome<Selection> selection = std::visit(select, request.windows.front());
  if (!selection) return std::nullopt;
  double columns = 0, rows = 0, pixels = 0;
  for (int row = region.y1 - 1; row < region.y2; ++row)
    for (int column = region.x1 - 1; column < region.x2; ++column)
      if (selection->mask.InWindow(column, row)) columns += column, rows += row, pixels += 1;
  if (pixels == 0) return std::nullopt;
  const PlanePosition centroid{columns / pixels, rows / pixels};
  if (source.rowsFromBottom) return PlaneToFits(centroid, source.height);
  return FitsPixel{centroid.column + 1, centroid.row + 1};
}

/*
 * Measures one image once for each requested window and gives back, in the same order, a result or
 * the reason there is none. A selector object turns a window into a mask of chosen pixels and a
 * count of the region's undefined ones: brightness windows read the grey levels, value and
 * relative windows the kept samples. Relative windows also need the solar disk and a fitted
 * quiet-Sun profile, which the selector carries from one window to the next. The mask, reduced to
 * its outline if asked, is then counted over the plan's rasters, and the header's data is joined
 * to the result.
 */
#include "cli/count_measure.h"

#include <optional>

#include "measure/boundary_mask.h"
#include "measure/limb_darkening.h"
#include "measure/value_mask.h"

namespace {

// Where the image has undefined pixels, the grey mapping gave them alone level 0.
constexpr measure::BrightnessWindow kDefinedLevels{1, 255};

// A window's pixels and the region's pixels it can never hold.
struct Selection {
  // The mask spans the whole image, whereas `undefined` counts only pixels inside the region.
  measure::WindowMask mask;
  std::int64_t undefined = 0;
};

// The disk and the quiet-Sun profile that the relative windows of an image select by.
struct QuietSun {
  measure::SolarDisk disk;
  measure::QuietSunProfile profile;
};

// The disk in the plane's coordinates: from --disk when given (in the numbering of --region),
// else from the header's world coordinates.
Outcome<measure::SolarDisk> DiskOf(const CountSource& source, const std::optional<DiskArgument>& given) {
  const int height = source.grey.height;
  if (given) {
    // A source with its first row at the top only needs the step from 1-based to 0-based numbers:
    // --disk 257,200,150 becomes column 256, row 199. Rows numbered from the bottom must be turned
    // over as well, which takes the image's height.
    const PlanePosition centre =
        source.rowsFromBottom ? FitsToPlane({given->x, given->y}, height) : PlanePosition{given->x - 1, given->y - 1};
    return measure::SolarDisk{centre.column, centre.row, given->radius};
  }
  const std::optional<DiskInPixels> disk = source.coordinates.Disk();
  if (!disk)
    return Failure{"--relative needs the solar disk: this image's header gives no helioprojective coordinates with "
                   "square pixels and RSUN_OBS or RSUN_REF with DSUN_OBS; give --disk X,Y,R"};
  // The header's disk is in FITS pixel coordinates, so it goes through FitsToPlane whatever
  // `rowsFromBottom` says.
  const PlanePosition centre = FitsToPlane(disk->centre, height);
  return measure::SolarDisk{centre.column, centre.row, disk->radius};
}

// The source must have its samples: they are dereferenced here without a test, after the caller's
// own check. The smallest mu goes into the fit's settings, so a profile holds only for the mu it
// was fitted with.
Outcome<QuietSun> QuietSunOf(const CountSource& source, const std::optional<DiskArgument>& given, double minimumMu) {
  const Outcome<measure::SolarDisk> disk = DiskOf(source, given);
  if (!disk) return Failure{disk.reason()};
  measure::LimbFitSettings settings;
  settings.minimumMu = minimumMu;
  const std::optional<measure::QuietSunProfile> profile = measure::FitQuietSun(*source.Samples(), *disk, settings);
  // A polynomial of degree n has n + 1 coefficients, hence the degree + 1 bins named in the
  // message: 6 for degree 5.
  if (!profile)
    return Failure{"too little of the solar disk lies in the image to fit its limb darkening (fewer than " +
                   std::to_string(settings.degree + 1) + " bins of mu with " + std::to_string(settings.minimumBinPixels) +
                   " defined pixels)"};
  return QuietSun{*disk, *profile};
}

// Builds each window's selection, fitting the quiet Sun at most once for the image.
class WindowSelector {
 public:
  // Keeps references to its three arguments, so they must outlive the selector.
  WindowSelector(const CountSource& source, const measure::Region& region, const CountOptions& options)
      : source_(source), region_(region), options_(options) {}

  Outcome<Selection> operator()(const measure::BrightnessWindow& window) {
    const GreyImage& grey = source_.grey;
    const measure::GreyView view{grey.pixels.data(), grey.width, grey.height, grey.width};
    Selection selection{measure::WindowMask::Build(view, window), 0};
    if (source_.undefined > 0) {
      // An undefined pixel never counts, whatever the window.
      const measure::WindowMask defined = measure::WindowMask::Build(view, kDefinedLevels);
      // Without this a window that starts at level 0 would select the undefined pixels too. When
      // the image has none, level 0 is an ordinary grey level and must stay selectable, which is
      // why the step is conditional.
      selection.mask.Intersect(defined);
      selection.undefined = measure::CountUndefined(defined, region_);
    }
    return selection;
  }

  Outcome<Selection> operator()(const measure::ValueWindow& window) {
    const std::optional<SampleView> samples = source_.Samples();
    if (!samples) return Failure{"the samples of this image were not kept for a window of values"};
    const SampleView& view = *samples;
    Selection selection{measure::ValueMask(view, window), 0};
    if (source_.undefined > 0) selection.undefined = measure::CountUndefined(measure::DefinedMask(view), region_);
    return selection;
  }

  Outcome<Selection> operator()(const measure::RelativeWindow& window) {
    const std::optional<SampleView> samples = source_.Samples();
    if (!samples) return Failure{"the samples of this image were not kept for a relative window"};
    // Only the latest fit is kept, so a window with another smallest mu fits again;
    // ReadCountCommandLine gives all relative windows the same one. A failed fit is kept as well,
    // and the following windows report its reason without a new attempt.
    if (!quietSun_ || quietSunMu_ != window.minimumMu) {
      quietSun_ = QuietSunOf(source_, options_.disk, window.minimumMu);
      quietSunMu_ = window.minimumMu;
    }
    if (!*quietSun_) return Failure{quietSun_->reason()};
    const SampleView& view = *samples;
    const QuietSun& sun = **quietSun_;
    Selection selection{measure::RelativeMask(view, sun.disk, sun.profile, window), 0};
    // Counted even when the source has no undefined pixels, because those off the disk or below
    // the smallest mu are undefined for a relative window.
    selection.undefined =
        measure::CountUndefined(measure::RelativeDefinedMask(view, sun.disk, sun.profile, window.minimumMu), region_);
    return selection;
  }

 private:
  const CountSource& source_;
  const measure::Region& region_;
  const CountOptions& options_;
  std::optional<Outcome<QuietSun>> quietSun_;
  double quietSunMu_ = 0;
};

// Both corners are inclusive, so columns 1 to 4 have their centre at 2.5, between pixels 2 and 3.
// Dividing by 2.0 keeps that half.
FitsPixel CentreOf(const measure::Region& r) { return {(r.x1 + r.x2) / 2.0, (r.y1 + r.y2) / 2.0}; }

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
  const FitsPixel centre = CentreOf(sourceRegion);
  // The two conversions are tested apart, so a centre that has only one of the two positions still
  // fills in that one; the other fields keep their defaults.
  if (const std::optional<Helioprojective> seen = coordinates.PixelToHelioprojective(centre)) {
    o.hpcX = seen->x;
    o.hpcY = seen->y;
  }
  if (const std::optional<Heliographic> point = coordinates.PixelToHeliographic(centre)) {
    o.hgsLon = point->longitude;
    o.hgsLat = point->latitude;
    o.mu = point->mu;
  }
  return o;
}

std::vector<Outcome<CountedImage>> MeasureCountSource(const std::string& argument, const CountSource& source,
                                                      const measure::Region& region, const CountOptions& options,
                                                      const measure::SeriesCheckpoint& checkpoint) {
  // The count runs on `region`, in the grey image's numbering; this converted copy serves the
  // header lookups and the reported result.
  const measure::Region sourceRegion = RegionInSource(region, source);
  const ObservationData observation = ObservationOf(source.coordinates, sourceRegion);
  WindowSelector select(source, region, options);
  std::vector<Outcome<CountedImage>> measured;
  for (const CountWindow& window : options.windows) {
    // std::visit calls this same `select` object for each window, which is what lets its quiet-Sun
    // fit survive from one window to the next.
    Outcome<Selection> selection = std::visit(select, window);
    if (!selection) {
      measured.emplace_back(Failure{selection.reason()});
      continue;
    }
    // Taken after the undefined pixels have left the mask, so a selected pixel beside one belongs
    // to the outline. The region plays no part yet, so its edge does not make outline pixels by
    // itself.
    if (options.counted == CountedPixels::Boundary) selection->mask = measure::BoundaryMask(selection->mask);
    CountedImage counted;
    counted.name = argument;
    counted.window = window;
    counted.counted = options.counted;
    counted.region = sourceRegion;
    counted.grid = options.plan.grid;
    counted.undefined = selection->undefined;
    counted.observation = observation;
    counted.measurement = measure::MeasureSeries(selection->mask, region, options.plan, checkpoint);
    for (const measure::RasterSeries& r : counted.measurement.rasters) {
      // Appended to this window's own copy of the observation; the shared one keeps its lists
      // empty for the next window. Both lists run parallel to the measurement's rasters.
      counted.observation.rasterArcsec.push_back(source.coordinates.RasterArcsec(r.raster));
      counted.observation.rasterMegametres.push_back(source.coordinates.RasterMegametres(r.raster));
    }
    measured.emplace_back(std::move(counted));
  }
  return measured;
}

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "count/count_window.h"
#include "count/measure_kind.h"
#include "measure/lacunarity.h"
#include "measure/multifractal_measure.h"
#include "count/feature_records.h"
#include "count/grid_corner.h"
#include "count/solar_place.h"
#include "count/track_region.h"
#include "measure/box_counter.h"
#include "measure/fit_warnings.h"
#include "measure/series_measurement.h"
#include "measure/series_result.h"

// What a solar image's header says of the observation and of the counted region; each empty
// where the header lacks what it takes. Its place (SolarPlace) is that of the region's centre, the
// mean of its corners in FITS pixel coordinates.
struct ObservationData : SolarPlace {
  std::optional<std::string> dateObs, telescope, instrument, wavelength, bunit;
  std::optional<double> cdelt1, cdelt2;  // arcsec per pixel along the columns and the rows
  // mu of the region's centre in the image plane, sqrt(1 - (d / radius)^2) of its distance d from
  // the disk's centre in pixels, as the limb-darkening fit of the relative windows takes it (the
  // disk of --disk, else the header's); `mu` is the sphere's, as sunpy's.
  std::optional<double> muPlane;
  // Each raster of the measurement, in its order, in arcsec and in megametres at the observer's distance.
  std::vector<std::optional<double>> rasterArcsec, rasterMegametres;
};

// What `korvalumetrika count` found for one image and one window, as its outputs write it.
struct CountedImage {
  std::string name;  // the IMAGE argument as given
  CountWindow window;
  CountedPixels counted = CountedPixels::Area;
  // The region counted, inclusive and 1-based, numbered as the user numbers the source's pixels
  // (a FITS image's rows from the bottom).
  measure::Region region;
  measure::Grid grid = measure::Grid::Cover;
  GridCorner gridCorner = GridCorner::TopLeft;
  // Source pixels per counted pixel along each side: 1 when counted at the source's own size.
  int scale = 1;
  // The pixels of the region that the window can never hold (no value: off the disk, blank; for
  // a relative window also those off the disk or below its minimum mu).
  std::int64_t undefined = 0;
  // With --append: the result file the records went to; empty when none were appended.
  std::string resultFile;
  ObservationData observation;
  // With --track: the carried centre and the follow step's shift.
  std::optional<TrackedCentre> track;
  measure::SeriesMeasurement measurement;
  // With --features: the selection's features and their population.
  std::optional<FeatureSurvey> features;
  // What makes the measurement's D doubtful, in the order of their codes.
  std::vector<measure::FitWarning> warnings;
  // With --vary: the smallest and largest D of the fit's rasters over the window as given and
  // with each of its bounds moved down and up; empty where none is defined.
  std::optional<double> varyLow, varyHigh;
  // What was measured: the occupancy (`measurement`), the spectrum of `weight` (`spectrum`) or
  // the lacunarity (`lacunarity`); the others stay empty.
  MeasureKind measureKind = MeasureKind::Occupancy;
  WeightKind weight = WeightKind::Abs;
  measure::SpectrumMeasurement spectrum;
  measure::LacunarityMeasurement lacunarity;
  // Of a FITS image, the HDU counted (from 0, the primary) and its EXTNAME where the file had
  // HDUs to choose from (SamplePlane::hdu); -1 and empty else.
  int hdu = -1;
  std::string extname;
  // With CountRequest::keepSelections: the pixels of the whole picture (rows from the top) that
  // the window selects, before the outline is taken of them; the region's are those counted.
  std::shared_ptr<const measure::WindowMask> selection;
};

// The number of grid origins the image's measurement was made at; 0 for the grid at (0, 0).
inline std::int64_t OriginsOf(const CountedImage& image) {
  return image.measureKind == MeasureKind::Multifractal ? image.spectrum.origins : image.measurement.origins;
}

// Which columns the outputs of a run hold, the same for every image of it.
struct CountLayout {
  bool origins = false;  // the figures over grid origins
  bool append = false;   // the result file appended to
  bool features = false; // the features of each window's selection
  MeasureKind measure = MeasureKind::Occupancy;
  bool vary = false;     // D with the windows' bounds moved
};

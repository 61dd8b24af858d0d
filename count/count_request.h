#pragma once

#include <optional>
#include <string>
#include <vector>

#include <array>
#include <utility>

#include "count/count_window.h"
#include "count/measure_kind.h"
#include "count/track_region.h"
#include "image/fits/fits_file.h"
#include "image/grey_mapping.h"
#include "image/solar_coordinates.h"
#include "measure/box_counter.h"
#include "measure/feature_labels.h"
#include "measure/series_measurement.h"
#include "platform/outcome.h"

// What a count is asked to measure, whichever front end asks: the command line reads it from its
// arguments, the Python module from its keywords. CheckCountRequest applies the rules that tie
// its parts together before anything is read.

// The solar disk as given for relative windows: its centre in the numbering of the region and its
// radius in pixels.
struct DiskArgument {
  double x = 0, y = 0, radius = 0;
};

// A region given as the helioprojective corners (x1, y1) and (x2, y2) in arcsec.
struct ArcsecRegion {
  Helioprojective corner1, corner2;
};

inline constexpr int kLargestCountRaster = 32768;

// The moments q of the multifractal spectrum when none are given: -5 to 5 in steps of 0.5.
std::vector<double> DefaultMoments();

// The most moments a spectrum takes, and the largest |q|: far beyond it the partition sums say
// nothing but the lightest or heaviest box.
inline constexpr std::size_t kMostMoments = 401;
inline constexpr double kLargestMoment = 100;

// The smallest feature that --features keeps, and the smallest that its perimeter-area fit takes,
// in pixels, where the request does not say.
inline constexpr std::int64_t kDefaultMinimumFeatureArea = 4;
inline constexpr std::int64_t kDefaultPerimeterAreaMinimum = 10;
// The largest area either may be given: more pixels than any image holds.
inline constexpr std::int64_t kLargestFeatureArea = std::int64_t{1} << 62;

struct CountRequest {
  std::vector<std::string> images;
  // Each window its own set of rows, in this order; never empty (the whole grey range by default).
  std::vector<CountWindow> windows{measure::BrightnessWindow{}};
  // The value windows count the absolute value (signed magnetograms).
  bool absolute = false;
  // The smallest mu of the relative windows; their own default where not given.
  std::optional<double> minimumMu;
  // Inclusive corners, 1-based, as the user numbers the source's pixels (a FITS image's rows
  // from the bottom, RegionInImage); empty for the whole image, or when `arcsecRegion` gives it.
  std::optional<measure::Region> region;
  std::optional<ArcsecRegion> arcsecRegion;
  CountedPixels counted = CountedPixels::Area;
  MeasureKind measureKind = MeasureKind::Occupancy;
  // For --measure multifractal: the pixels' weight (abs by default) and the moments q, distinct
  // and increasing (kDefaultMoments by default); given only with it.
  std::optional<WeightKind> weight;
  std::optional<std::vector<double>> moments;
  // For relative windows where the header gives no disk.
  std::optional<DiskArgument> disk;
  // The largest angle from disk centre, in degrees, that the region's centre may lie at.
  std::optional<double> maxAngle;
  // Rasters distinct, largest first; none when the fit range is chosen from the powers of two
  // that suit each image's region (RangeCandidates).
  measure::SeriesPlan plan{{8, 4}, measure::Grid::Cover, {}};
  // How far each bound of each window is moved down and up to see how D follows the threshold, in
  // the window's own units; nothing for no such look.
  std::optional<double> vary;
  bool append = false;
  GreyMapping mapping;
  // A region carried from frame to frame by the Sun's rotation (--track), in place of `region`.
  // The parts are given apart (--size, --size-px or --size-deg, --track-follow, --rotation) and
  // CheckCountRequest puts them into `track`.
  std::optional<TrackRequest> track;
  std::vector<std::pair<TrackSizeUnit, std::array<double, 2>>> trackSizes;
  bool trackFollow = false;
  std::optional<RotationModel> rotation;
  // --features: each window's selection split into its connected features, each measured. The
  // settings below apply to it alone; their defaults where not given.
  bool features = false;
  std::optional<measure::Connectivity> connectivity;
  std::optional<std::int64_t> minimumFeatureArea, perimeterAreaMinimum;
  // The HDU of a FITS image to count; the first that holds an image without it.
  FitsHduChoice hdu;
  // Each measured window keeps the pixels it selected (CountedImage::selection), for the pictures
  // and masks of what was counted.
  bool keepSelections = false;
};

// The connectivity of --connectivity N: 8 or 4 neighbours.
Outcome<measure::Connectivity> ConnectivityOf(std::int64_t neighbours);

// Applies the settings that hold for every window of a kind (absolute, minimumMu) to those
// windows, and refuses a request whose parts contradict each other, naming them as the user gave
// them ("--abs applies ..."): the words are the command's, which the Python module's
// documentation maps to its keywords.
Outcome<void> CheckCountRequest(CountRequest& request);

// The rasters of a list: each within 1..kLargestCountRaster, none twice; largest first.
Outcome<std::vector<int>> RasterList(std::vector<std::int64_t> rasters);

// The powers of two from `from` to `to` (both powers of two), largest first.
Outcome<std::vector<int>> PowersOfTwo(std::int64_t from, std::int64_t to);

// The moments of a list: each finite and within +-kLargestMoment, none twice, at most
// kMostMoments; in increasing order.
Outcome<std::vector<double>> MomentList(std::vector<double> moments);

// The moments from `from` to `to` in steps of `step` (above 0): from + k step up to to, to itself
// included where the steps reach it within rounding.
Outcome<std::vector<double>> SteppedMoments(double from, double to, double step);

// The bounds of a value or relative window: either side open, not both; LO not above HI.
Outcome<void> CheckOpenInterval(const std::optional<double>& low, const std::optional<double>& high);

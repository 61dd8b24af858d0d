/*
 * Turns the arguments of the count command into a request to measure and the settings of its
 * output. ReadCountCommandLine builds a table of rules whose closures write straight into the
 * options it will return; ParseArguments applies them in the order given, and the small readers
 * above it check one value each. Only when all the values are read are the options checked against
 * one another, because those checks need the images and the final list of windows. A problem at
 * either stage comes back as BadUsage with one line of text, so nothing here prints or throws on
 * purpose.
 */
#include "cli/count_options.h"

#include <algorithm>
#include <array>

#include "analysis/selection_palette.h"
#include "cli/picture_paths.h"
#include "count/request_text.h"
#include "count/selection_mask.h"
#include "count/track_region.h"
#include "count/value_text.h"

// RunCountCommand prints this text as it stands. The literals join into one string, so each line
// must carry its own \n. The limits and defaults in it are plain text, not built from constants
// such as kMostColouredWindows or from the ranges in the rules below, so a changed limit must be
// changed here as well.
const char* const kCountHelp =
    "usage: korvalumetrika count IMAGE... [options]\n"
    "Counts the boxes of a series of rasters that hold a pixel of the brightness window, and\n"
    "fits ln N against ln R: D = -slope, with its standard error, R^2 and s.\n"
    "\n"
    "IMAGE is a name as the window program's N takes it (NAME finds NAME.VLS, NAME.PCX, then\n"
    "NAME.fits and the other imported formats) or the path of an image file (in any letter\n"
    "case; a missing sun.fits is an error, not SUN.VLS). A .VLS is its 512 x 510 store; any\n"
    "other image is counted on all its pixels after the grey mapping.\n"
    "\n"
    "  --window LO,HI       brightness window of the grey levels, 0..255 (default 0,255)\n"
    "  --values LO,HI       the pixels whose physical value (after BSCALE/BZERO; the grey\n"
    "                       level of an 8-bit image) lies in LO..HI, at full precision; either\n"
    "                       side may be empty: 50, is at least 50, ,0.3 at most 0.3\n"
    "  --abs                --values applies to the absolute value (signed magnetograms)\n"
    "  --relative LO,HI     the pixels whose intensity relative to the quiet Sun, I / I_QS(mu),\n"
    "                       lies in LO..HI (umbra 0,0.65; penumbra 0.65,0.9); either side may\n"
    "                       be empty. I_QS(mu) is a polynomial of degree 5 in mu fitted to the\n"
    "                       medians of the disk's pixels in bins of mu 0.01 wide from --min-mu\n"
    "                       to 1. Pixels off the disk or below --min-mu are undefined for it.\n"
    "                       This mu is the image plane's, sqrt(1 - (d / R)^2) at d pixels from\n"
    "                       the disk's centre of radius R (the mu_plane column)\n"
    "  --disk X,Y,R         the disk's centre (numbered as --region) and radius in pixels, for\n"
    "                       --relative; without it, from the FITS header's world coordinates\n"
    "                       and RSUN_OBS (else RSUN_REF and DSUN_OBS)\n"
    "  --min-mu M           the smallest mu (the image plane's) of a --relative window\n"
    "                       (default 0.1)\n"
    "                       --window, --values and --relative may be given several times: each\n"
    "                       window is its own set of rows, in the order given, the same as a\n"
    "                       run with that window alone (columns window_kind, window_lo,\n"
    "                       window_hi; empty where a side is open)\n"
    "  --measure area|boundary  count the selected pixels (default) or their outline: those\n"
    "                       with one of their four neighbours not selected, undefined or\n"
    "                       outside the image\n"
    "  --measure multifractal  the generalized dimensions and the spectrum of a weight over the\n"
    "                       selected pixels: per raster R the box measures mu_i (a box's weight\n"
    "                       over the total), Z(q,R) = sum of mu_i^q over the boxes of weight\n"
    "                       above 0, tau(q) the slope of ln Z on ln R, D_q = tau/(q-1) (D_1 from\n"
    "                       the entropy sum), alpha(q) and f(alpha) by the direct method of\n"
    "                       Chhabra and Jensen (1989), each with its SE; one row per q with q,\n"
    "                       tau, d_q, alpha, f_alpha, their _se and r2; with --origins the\n"
    "                       figures at each raster's minimum-cover origin and d_q_mean, d_q_sd,\n"
    "                       d_q_min, d_q_max over the origins\n"
    "  --weight abs|value|deficit  the weight of a pixel for multifractal: |value| (default),\n"
    "                       the value where above 0, or I_QS(mu) - I where above 0 (only with\n"
    "                       --relative windows, from their quiet-Sun fit)\n"
    "  --q LIST             the moments for multifractal: A..B in steps of 0.5, A..B/S in steps\n"
    "                       of S, or a comma list; |q| <= 100 (default -5..5, 21 values)\n"
    "  --measure lacunarity  the gliding-box lacunarity Lambda(r) = <M^2>/<M>^2 of the count M\n"
    "                       of selected pixels in an r x r box at every position wholly inside\n"
    "                       the region, for each raster r: rows raster, lacunarity and\n"
    "                       lacunarity_slope (the slope of ln Lambda on ln r)\n"
    "  --region X1,Y1,X2,Y2 corners of the region, 1-based and inclusive (default: the image);\n"
    "                       on a FITS image in FITS pixel coordinates, the first row at the\n"
    "                       bottom as ds9 shows it; on other images the first row at the top\n"
    "  --region-arcsec X1,Y1,X2,Y2  the region's corners in helioprojective arcsec (a FITS\n"
    "                       image with world coordinates): the bounding box of the four\n"
    "                       corners' pixel positions, each rounded to the nearest pixel\n"
    "  --max-angle DEG      refuse (exit 1) an image whose region's centre lies more than DEG\n"
    "                       degrees from disk centre, or whose position is unknown: the\n"
    "                       heliocentric angle arccos(mu) of the sphere, as sunpy's (the mu\n"
    "                       column)\n"
    "  --track LON,LAT@TIME the region follows a point of the Sun through a series: its\n"
    "                       Stonyhurst longitude and latitude in degrees at an ISO 8601 UTC\n"
    "                       time, carried to each frame's DATE-OBS (else T_OBS) by the\n"
    "                       differential rotation (sidereal, the Earth's motion between the\n"
    "                       times taken into account, as sunpy's solar_rotate_coordinate does)\n"
    "                       and projected through the frame's world coordinates; the region is\n"
    "                       the box of the size below around it, cut to the image. A centre\n"
    "                       carried behind the limb refuses that frame (exit 1 at the end).\n"
    "                       Columns track_lon, track_lat (the carried centre) and track_dx,\n"
    "                       track_dy. Excludes --region and --region-arcsec\n"
    "  --size W,H           the tracked box in arcsec on the sky\n"
    "  --size-px W,H        the tracked box in pixels\n"
    "  --size-deg W,H       the tracked box around a patch fixed on the sphere, W x H\n"
    "                       heliographic degrees: the pixels bounding its projection, so the\n"
    "                       box shrinks towards the limb as the region does\n"
    "  --track-follow       after the rotation, re-centre the box once on the centroid of the\n"
    "                       first window's selection inside it, each shift at most a quarter\n"
    "                       of the box's side (track_dx, track_dy)\n"
    "  --rotation howard|snodgrass|allen  the rotation rates (default howard, Howard et al.\n"
    "                       1990), as sunpy's diff_rot names them\n"
    "  --rasters LIST       a comma list (32,16,8) or A..B, the powers of two from A to B\n"
    "                       (2..64); used largest first; 1..32768 (default 8,4)\n"
    "  --rasters auto       the fit range chosen from the data (columns fit_lo, fit_hi): over\n"
    "                       the powers of two from 1 to a quarter of the region's shorter side,\n"
    "                       or over the rasters of auto:LIST (at most 64) or auto:A..B, all\n"
    "                       counted: the straightest run of 4 or more consecutive rasters\n"
    "                       (smallest residual deviation s) whose smallest raster is 4 or\n"
    "                       more; equally straight runs: the longest; without such a run from\n"
    "                       4 pixels, runs from any raster; without any run of 4, every raster\n"
    "  --grid cover         the covering grid (default): boxes from the region's corner,\n"
    "                       (X1 + kR, Y1 + jR), cut at the region's edges, so that every pixel\n"
    "                       of the region is counted and no other; on a FITS image from its\n"
    "                       bottom-left corner, on other images from its top-left corner\n"
    "  --grid seed          the window program's grid: the counts, D and records of V, which\n"
    "                       may leave the region's last columns and rows out\n"
    "  --origins SET        the covering grid at several origins, its boxes at\n"
    "                       (X1 - dx + kR, Y1 - dy + jR): per raster the minimum, mean, sd and\n"
    "                       maximum over the origins, the fit at every origin (its D's mean,\n"
    "                       sd, minimum, maximum and, with all or N >= 16, its 2.5 and 97.5\n"
    "                       percentiles d_ci_lo, d_ci_hi) and the fit of the minimum counts:\n"
    "                         all   every origin 0 <= dx, dy < the largest raster R\n"
    "                         N     N origins spread evenly over that square, the same every\n"
    "                               run: origin k = 0, 1, ... is (floor(frac(k/g) R),\n"
    "                               floor(frac(k/g^2) R)), g = 1.32471795724... the plastic\n"
    "                               number, repeats skipped; the first is (0, 0); N of R^2 or\n"
    "                               more counts every origin\n"
    "                         half  for each raster R its own 4: dx, dy each 0 or floor(R/2)\n"
    "                         seed  the same as --grid seed\n"
    "                       (all and N place a raster R's grid at (dx mod R, dy mod R))\n"
    "  --boxes cut|whole    cut (default): every box of the covering grid, cut at the region's\n"
    "                       edges; whole: only the boxes lying wholly inside the region at\n"
    "                       each origin\n"
    "  --vary DELTA         D again with each bound of each window moved by -DELTA and +DELTA\n"
    "                       in the window's units (levels, values, I/I_QS), fitted over the\n"
    "                       same rasters: d_vary_min, d_vary_max are the smallest and largest\n"
    "                       D of the window as given and moved\n"
    "  --verbose            the warnings line of each image, and the reader's notes of what it\n"
    "                       left unread (other images of the file, a cube's other planes,\n"
    "                       header cards dropped), on standard error also when it is no terminal\n"
    "  --features           split each window's selection within the region into its connected\n"
    "                       features and measure each: bounding box, centroid, area in pixels\n"
    "                       and (with a solar header) in millionths of the hemisphere (MSH, on\n"
    "                       the sphere, foreshortening corrected) and Mm^2, position, values,\n"
    "                       perimeter, outline and its own D; and the population's\n"
    "                       perimeter-area dimension d_pa (docs/count.md); a window of more\n"
    "                       than 2,000,000 features is refused\n"
    "  --connectivity 8|4   the pixels that join a feature: the 8 around (default) or the 4\n"
    "                       beside\n"
    "  --min-area N         features of fewer than N pixels are left out, counted in n_small\n"
    "                       (default 4)\n"
    "  --pa-min-area N      d_pa is fitted over the features of at least N pixels (default 10)\n"
    "  --format text|csv|json  output (default text); csv has one row per image and raster\n"
    "                       (with --features one per feature and one for the population)\n"
    "  --no-header          no csv header line, so that outputs concatenate\n"
    "  --append             append the two records of each consecutive raster pair to the\n"
    "                       image's result file, as V does (with origins: the minimum counts);\n"
    "                       refused when two IMAGEs would append to one result file\n"
    "  --jobs N             images measured on N threads at once (default: all cores)\n"
    "  --plot FILE.png      the log-log picture of the fit (one IMAGE only); with multifractal\n"
    "                       tau(q) and f(alpha)\n"
    "  --overlay PATH.png   the frame in its grey levels with each window's selected pixels of\n"
    "                       the region in a colour of its own (at most 4 windows), undefined\n"
    "                       pixels checkered, the region outlined, axes (arcsec where the\n"
    "                       header gives them; north up when the header allows) and a legend\n"
    "                       with each window's D +- d_se. With several IMAGEs PATH holds\n"
    "                       {name} or {stem} (the image's file name, without its extension),\n"
    "                       or is a folder, which gets STEM-overlay.png\n"
    "  --overlay-scale F    shrink the frame by the whole factor F (default: 1 up to 2048\n"
    "                       pixels a side, else the factor that brings it to 2048 or below); a\n"
    "                       picture pixel is coloured where a selected pixel lies under it\n"
    "  --overlay-grid R     outline the boxes of raster R that hold a counted pixel\n"
    "  --mask-out PATH.fits the selection as a FITS image of bytes with the source's world\n"
    "                       coordinates: bit k set where the k-th window selects (the first\n"
    "                       is 1; at most 7 windows), 255 undefined, 0 outside the region; a\n"
    "                       grey PNG for an image without a FITS header. {name}, {stem} or a\n"
    "                       folder (STEM-mask.fits) as for --overlay\n"
    "  --levels LO,HI       grey mapping of 16-bit and real images: LO to 0, HI to 255\n"
    "  --stretch P1,P2      grey mapping from the percentiles P1 and P2 of the pixels\n"
    "                       (default: from the smallest to the largest finite value)\n"
    "  --hdu N|EXTNAME      the HDU of a FITS file to count: its number from 0 (the primary\n"
    "                       HDU, as astropy numbers them) or its EXTNAME (default: the first\n"
    "                       that holds an image); columns hdu and extname say which was counted\n"
    "\n"
    "Every csv row (and each json object) also holds what a FITS header says, empty where it\n"
    "says nothing: date_obs, telescope, instrument, wavelength, bunit, cdelt1 and cdelt2 (arcsec\n"
    "per pixel), r_arcsec and r_mm (the raster in arcsec and in Mm at DSUN_OBS), and of the\n"
    "region's centre hpc_x, hpc_y (arcsec), hgs_lon, hgs_lat (Stonyhurst degrees), mu (of the\n"
    "sphere seen from DSUN_OBS, as sunpy's) and mu_plane (of the image plane, as --relative's).\n"
    "With origins, n and ln_n are the smallest cover over the origins and d, d_se, r2, s the\n"
    "fit of those minimum counts. Output comes in the order of the images; an image that fails\n"
    "is reported on standard error and the others go on. A request that would take more than\n"
    "1 GB of memory is refused before its image is counted.\n"
    "Every measurement is judged: its warnings column (csv: codes joined by ';', json: a list)\n"
    "holds few_pixels (fewer than 50 selected pixels), few_boxes (a raster of the fit with\n"
    "fewer than 4 occupied boxes), raster_over_region (a raster of the fit larger than half the\n"
    "region's shorter side), flat (two rasters of the fit with equal counts), two_points (fewer\n"
    "than 3 points in the fit), not_straight (a local slope of neighbouring rasters of the fit\n"
    "more than max(3 SE, 0.05) from D, or R^2 below 0.99) and edge_bias (counted pixels in a box\n"
    "of the fit's largest raster that the region's edge cuts); on a terminal (or with --verbose)\n"
    "each warned image has a line on standard error that says what was seen.\n"
    "Exit codes: 0 done, 1 an image failed, 2 bad usage or a request refused.\n";

namespace {

// Appends rather than replaces: `--window 0,64 --window 65,150` leaves two windows. ReadValues and
// ReadRelative push to the same list, which is how windows of different kinds keep the order of
// the command line.
Outcome<void> ReadWindow(const std::string& text, std::vector<CountWindow>* windows) {
  std::vector<std::int64_t> levels;
  if (const Outcome<void> read = ReadWholeNumbers(text, 2, 0, 255, &levels); !read) return read;
  // Equal bounds are allowed, so "20,20" is a window of one level, while "150,20" is refused
  // rather than swapped.
  if (levels[0] > levels[1]) return Failure{"LO must not be above HI"};
  // The casts lose nothing, as the reader was given 0..255 as its range.
  windows->push_back(measure::BrightnessWindow{static_cast<int>(levels[0]), static_cast<int>(levels[1])});
  return {};
}

// Shared by --size, --size-px and --size-deg, which differ just in the unit stored beside the
// numbers. Each size given stays in the list instead of replacing the one before, so `--size
// 100,80 --size-px 50,50` leaves two entries and the request still shows that both were given.
Outcome<void> ReadTrackSize(const std::string& text, TrackSizeUnit unit,
                          std::vector<std::pair<TrackSizeUnit, std::array<double, 2>>>* sizes) {
  std::vector<double> size;
  if (const Outcome<void> read = ReadRealNumbers(text, 2, &size); !read) return read;
  // Written as a negated "above 0" so that NaN, for which every such comparison is false, is
  // refused together with zero and negative sizes.
  if (!(size[0] > 0 && size[1] > 0)) return Failure{"W and H must be above 0"};
  sizes->push_back({unit, {size[0], size[1]}});
  return {};
}

// Reads the corners in the numbering the user sees. The size of the image is not known yet, so a
// region that reaches beyond it passes here. The region is written only after both checks, and a
// second --region replaces the first.
Outcome<void> ReadRegion(const std::string& text, std::optional<measure::Region>* region) {
  std::vector<std::int64_t> corners;
  // The upper bound is INT32_MAX because the corners are stored as int below; a larger number is
  // then refused instead of being cut short by the cast.
  if (const Outcome<void> read = ReadWholeNumbers(text, 4, 1, INT32_MAX, &corners); !read) return read;
  // Equal corners pass, since both ends are inclusive: "5,5,5,5" is a region of one pixel.
  if (corners[0] > corners[2] || corners[1] > corners[3]) return Failure{"X1 must not be above X2, nor Y1 above Y2"};
  *region = measure::Region{static_cast<int>(corners[0]), static_cast<int>(corners[1]), static_cast<int>(corners[2]),
                            static_cast<int>(corners[3])};
  return {};
}

// Unlike ReadRegion this sets no order for the corners and no lower bound, since arcsec run
// through 0 at the disk's centre and may be negative. The first two numbers are one corner and the
// last two the other; turning them into pixels needs an image's header and so cannot happen here.
Outcome<void> ReadArcsecRegion(const std::string& text, std::optional<ArcsecRegion>* region) {
  std::vector<double> corners;
  if (const Outcome<void> read = ReadRealNumbers(text, 4, &corners); !read) return read;
  *region = ArcsecRegion{{corners[0], corners[1]}, {corners[2], corners[3]}};
  return {};
}

// Either bound may be left out, and the window then keeps that side empty: "50," sets low to 50
// and leaves high open. --abs is not stored in the window here but in the request's own
// `absolute`, so it may stand before or after --values.
Outcome<void> ReadValues(const std::string& text, std::vector<CountWindow>* windows) {
  measure::ValueWindow window;
  if (const Outcome<void> read = ReadOpenInterval(text, &window.low, &window.high); !read) return read;
  windows->push_back(window);
  return {};
}

// Reads the same open interval as ReadValues, but in units of the quiet Sun's intensity, so
// ",0.65" is everything up to 0.65 of it. The smallest mu is not set here: --min-mu goes to the
// request and may come before or after this option.
Outcome<void> ReadRelative(const std::string& text, std::vector<CountWindow>* windows) {
  measure::RelativeWindow window;
  if (const Outcome<void> read = ReadOpenInterval(text, &window.low, &window.high); !read) return read;
  windows->push_back(window);
  return {};
}

// The centre is not bounded, so a disk whose centre lies outside the frame, such as
// "-200,500,1900", is accepted. A second --disk replaces the first.
Outcome<void> ReadDisk(const std::string& text, std::optional<DiskArgument>* disk) {
  std::vector<double> numbers;
  if (const Outcome<void> read = ReadRealNumbers(text, 3, &numbers); !read) return read;
  // The negated comparison refuses a NaN radius along with zero and negative ones.
  if (!(numbers[2] > 0)) return Failure{"the radius R must be above 0"};
  *disk = DiskArgument{numbers[0], numbers[1], numbers[2]};
  return {};
}

// Reads one number between low and high, both included, and leaves *value alone on failure.
// `range` is the text shown to the user and is not derived from the bounds, so the two must be
// kept in step by hand. For example "1.5" against 0..1 gives "expected a number in 0..1", which
// ParseArguments turns into "--min-mu 1.5: expected a number in 0..1".
Outcome<void> ReadBoundedReal(const std::string& text, double low, double high, const char* range, double* value) {
  std::vector<double> number;
  if (const Outcome<void> read = ReadRealNumbers(text, 1, &number); !read) return read;
  // The bounds are tested inside a negation so that NaN fails the test instead of slipping past
  // it.
  if (!(low <= number[0] && number[0] <= high)) return Failure{std::string("expected a number in ") + range};
  *value = number[0];
  return {};
}

// What stands against the pictures and masks asked for, or nothing.
std::optional<std::string> PicturesProblem(const CountOptions& options) {
  const CountRequest& o = options.request;
  // An option that shapes a picture nobody asked for is refused rather than ignored. If both are
  // given without --overlay, the message names just --overlay-scale, as one problem is reported at
  // a time.
  if (options.overlayFile.empty() && (options.overlayScale || options.overlayGrid))
    return std::string(options.overlayScale ? "--overlay-scale" : "--overlay-grid") + " shapes the picture of --overlay PATH.png; give it";
  // Counts the final list of windows, so the caller must have moved the parsed windows into the
  // request before it calls this.
  if (!options.overlayFile.empty() && o.windows.size() > kMostColouredWindows)
    return "--overlay shows at most " + std::to_string(kMostColouredWindows) + " windows in colours of their own, not " +
           std::to_string(o.windows.size());
  // Each window takes one bit of the mask's byte, as the help text lays out: a pixel that the
  // first and third windows select holds 1 + 4 = 5. Seven windows reach at most 127, which keeps
  // 255 free to mean undefined.
  if (!options.maskFile.empty() && o.windows.size() > kMostMaskWindows)
    return "--mask-out holds at most " + std::to_string(kMostMaskWindows) + " windows, one a bit, not " +
           std::to_string(o.windows.size());
  // The pattern is judged together with the images, because one plain path is enough for a single
  // image while several need {name}, {stem} or a folder to get a file each.
  if (!options.overlayFile.empty())
    if (auto problem = PicturePatternProblem("--overlay", options.overlayFile, o.images, kOverlaySuffix)) return problem;
  if (!options.maskFile.empty())
    if (auto problem = PicturePatternProblem("--mask-out", options.maskFile, o.images, kMaskSuffix)) return problem;
  return std::nullopt;
}

// Serves both --min-area and --pa-min-area. The smallest area accepted is 1, so 0 is refused. The
// optional is filled only after a good read, which keeps "not given" apart from any number the
// user typed.
Outcome<void> ReadFeatureArea(const std::string& text, std::optional<std::int64_t>* area) {
  std::int64_t pixels = 0;
  const Outcome<void> read = ReadWholeNumber(text, 1, kLargestFeatureArea, &pixels);
  if (read) *area = pixels;
  return read;
}

}  // namespace

// Works in three steps: the rules fill the options, the positionals become the images, and the
// finished request is checked as a whole. `options` and `o` are references into `line`, so what
// the rules write is already in the value returned. The rules hold references to locals of this
// call and must not be kept after it.
CountCommandLine ReadCountCommandLine(const std::vector<std::string>& arguments, int defaultJobs) {
  CountCommandLine line;
  CountOptions& options = line.options;
  CountRequest& o = options.request;
  // Set before the arguments are read, so that --jobs overrides it.
  options.jobs = defaultJobs;
  // Collected apart from o.windows so that the windows given replace the default instead of
  // joining it: without a window option the request keeps what it starts with, and with `--window
  // 20,150` it holds that one alone.
  std::vector<CountWindow> windows;
  // Stores the name even when it is empty, but the failure returned with it ends the parse. An
  // empty name comes from `--overlay=` or from an empty argument in the shell.
  const auto readFile = [](const std::string& v, std::string* file) {
    *file = v;
    return v.empty() ? Outcome<void>(Failure{"needs a file name"}) : Outcome<void>();
  };
  // Reads a whole factor for --overlay-scale and --overlay-grid alike, so both share the limit on
  // rasters as their upper bound. The optional stays empty on failure; PicturesProblem relies on
  // an empty one meaning that the option was not given.
  const auto readFactor = [](const std::string& v, std::optional<int>* factor) {
    std::int64_t number = 0;
    const Outcome<void> read = ReadWholeNumber(v, 1, kLargestCountRaster, &number);
    if (read) *factor = static_cast<int>(number);
    return read;
  };
  // One rule for each option but --help, which ParseArguments handles itself. The 40 must match
  // the rows: a row too many does not compile, but too large a number would silently add blank
  // rules. Most options overwrite, so the last one given counts; the windows and the tracked sizes
  // accumulate. --levels and --stretch both write o.mapping. A new option also needs its lines in
  // kCountHelp.
  const std::array<OptionRule, 40> rules = {{
      {"--window", true, [&](const std::string& v) { return ReadWindow(v, &windows); }},
      {"--values", true, [&](const std::string& v) { return ReadValues(v, &windows); }},
      {"--abs", false, [&](const std::string&) { o.absolute = true; return Outcome<void>(); }},
      {"--relative", true, [&](const std::string& v) { return ReadRelative(v, &windows); }},
      {"--disk", true, [&](const std::string& v) { return ReadDisk(v, &o.disk); }},
      {"--min-mu", true,
       [&](const std::string& v) {
         // Read into a local and copied after success, so a refused number never reaches the
         // request.
         double mu = 0;
         const Outcome<void> read = ReadBoundedReal(v, 0, 1, "0..1", &mu);
         if (read) o.minimumMu = mu;
         return read;
       }},
      {"--measure", true, [&](const std::string& v) { return ReadMeasure(v, &o.counted, &o.measureKind); }},
      {"--weight", true, [&](const std::string& v) { return ReadWeight(v, &o.weight); }},
      {"--q", true, [&](const std::string& v) { return ReadMoments(v, &o.moments); }},
      {"--region", true, [&](const std::string& v) { return ReadRegion(v, &o.region); }},
      {"--region-arcsec", true, [&](const std::string& v) { return ReadArcsecRegion(v, &o.arcsecRegion); }},
      {"--max-angle", true,
       [&](const std::string& v) {
         // The angle is arccos(mu), so the range runs from 0 at the disk's centre (mu 1) to 90 at
         // the limb (mu 0). `--max-angle 60` thus refuses a region whose centre has a mu below
         // 0.5.
         double angle = 0;
         const Outcome<void> read = ReadBoundedReal(v, 0, 90, "0..90", &angle);
         if (read) o.maxAngle = angle;
         return read;
       }},
      {"--rasters", true, [&](const std::string& v) { return ReadRasters(v, &o.plan); }},
      {"--grid", true, [&](const std::string& v) { return ReadGrid(v, &o.plan); }},
      {"--origins", true, [&](const std::string& v) { return ReadOrigins(v, &o.plan); }},
      {"--boxes", true, [&](const std::string& v) { return ReadBoxes(v, &o.plan); }},
      {"--vary", true, [&](const std::string& v) { return ReadVary(v, &o.vary); }},
      {"--verbose", false, [&](const std::string&) { options.verbose = true; return Outcome<void>(); }},
      {"--features", false, [&](const std::string&) { o.features = true; return Outcome<void>(); }},
      {"--connectivity", true,
       [&](const std::string& v) -> Outcome<void> {
         // The range 1..8 just bounds the number. Which numbers are a way of joining pixels is
         // left to ConnectivityOf, so a 6 gets past the first check and is judged by the second.
         std::int64_t neighbours = 0;
         if (const Outcome<void> read = ReadWholeNumber(v, 1, 8, &neighbours); !read) return read;
         const Outcome<measure::Connectivity> connectivity = ConnectivityOf(neighbours);
         // The reason is wrapped anew because an Outcome of a connectivity is not the
         // Outcome<void> that a rule returns.
         if (!connectivity) return Failure{connectivity.reason()};
         o.connectivity = *connectivity;
         return Outcome<void>();
       }},
      {"--min-area", true, [&](const std::string& v) { return ReadFeatureArea(v, &o.minimumFeatureArea); }},
      {"--pa-min-area", true, [&](const std::string& v) { return ReadFeatureArea(v, &o.perimeterAreaMinimum); }},
      {"--format", true, [&](const std::string& v) { return ReadOutputFormat(v, &options.format); }},
      {"--no-header", false, [&](const std::string&) { options.header = false; return Outcome<void>(); }},
      {"--append", false, [&](const std::string&) { o.append = true; return Outcome<void>(); }},
      {"--jobs", true,
       [&](const std::string& v) {
         // The range starts at 1, so a run without any worker cannot be asked for. The number is
         // stored even when the read fails, but the parse then ends as bad usage and the jobs are
         // not used.
         std::int64_t jobs = 0;
         const Outcome<void> read = ReadWholeNumber(v, 1, 4096, &jobs);
         options.jobs = static_cast<int>(jobs);
         return read;
       }},
      {"--plot", true,
       [&](const std::string& v) {
         // `--plot=` must be refused here: an empty plotFile means, in the checks below and in
         // RunCountCommand, that no plot was asked for, so the option would otherwise be dropped
         // without a word.
         options.plotFile = v;
         return v.empty() ? Outcome<void>(Failure{"needs a file name"}) : Outcome<void>();
       }},
      {"--overlay", true, [&](const std::string& v) { return readFile(v, &options.overlayFile); }},
      {"--overlay-scale", true, [&](const std::string& v) { return readFactor(v, &options.overlayScale); }},
      {"--overlay-grid", true, [&](const std::string& v) { return readFactor(v, &options.overlayGrid); }},
      {"--mask-out", true, [&](const std::string& v) { return readFile(v, &options.maskFile); }},
      {"--levels", true, [&](const std::string& v) { return ReadGreyMapping(v, GreyMapping::Kind::Levels, &o.mapping); }},
      {"--stretch", true, [&](const std::string& v) { return ReadGreyMapping(v, GreyMapping::Kind::Stretch, &o.mapping); }},
      {"--track", true,
       [&](const std::string& v) {
         // Starts from a fresh TrackRequest, so a second --track replaces the first as a whole and
         // leaves none of its fields behind. The box's size is kept apart in o.trackSizes and may
         // come before or after.
         TrackRequest track;
         const Outcome<void> read = ReadTrackCentre(v, &track);
         if (read) o.track = track;
         return read;
       }},
      {"--size", true, [&](const std::string& v) { return ReadTrackSize(v, TrackSizeUnit::Arcsec, &o.trackSizes); }},
      {"--size-px", true, [&](const std::string& v) { return ReadTrackSize(v, TrackSizeUnit::Pixels, &o.trackSizes); }},
      {"--size-deg", true, [&](const std::string& v) { return ReadTrackSize(v, TrackSizeUnit::Degrees, &o.trackSizes); }},
      {"--track-follow", false, [&](const std::string&) { o.trackFollow = true; return Outcome<void>(); }},
      {"--rotation", true,
       [&](const std::string& v) {
         // An unknown name leaves the rotation empty, and that emptiness is what the next line
         // tests to report the failure.
         o.rotation = RotationModelNamed(v);
         return o.rotation ? Outcome<void>() : Outcome<void>(Failure{"expected howard, snodgrass or allen"});
       }},
      {"--hdu", true, [&](const std::string& v) { return ReadHduChoice(v, &o.hdu); }},
  }};
  // All the rules above run inside this call, so the options and `windows` hold their parsed
  // values only from here on.
  ParsedArguments parsed = ParseArguments(arguments, rules);
  line.outcome = parsed.outcome;
  line.error = parsed.error;
  // For help or bad usage the options may be half filled and the checks across them are skipped. A
  // caller must therefore look at `outcome` before it uses `options`, as RunCountCommand does.
  if (parsed.outcome != ParseOutcome::Run) return line;
  // Done before the checks below, which need the number and the names of the images.
  o.images = std::move(parsed.positionals);
  const auto fail = [&](std::string error) {
    line.outcome = ParseOutcome::BadUsage;
    line.error = std::move(error);
    return line;
  };
  // Must come before CheckCountRequest and PicturesProblem, since both are given the request and
  // must see its final windows.
  if (!windows.empty()) o.windows = std::move(windows);
  // The request is checked first and by itself; the checks after it concern the files that the
  // command line adds to it. The first problem found is the one reported.
  if (const Outcome<void> checked = CheckCountRequest(o); !checked) return fail(checked.reason());
  // RunCountCommand keeps a single image for the plot, and each further one would replace it, so
  // more than one image is refused before anything is counted.
  if (!options.plotFile.empty() && o.images.size() > 1)
    return fail("--plot draws the fit of one IMAGE, not of " + std::to_string(o.images.size()));
  // DrawPlot knows two pictures, the spectrum for a multifractal measurement and the fit for
  // anything else, so a lacunarity run would be drawn as a fit of box counts.
  if (!options.plotFile.empty() && o.measureKind == MeasureKind::Lacunarity)
    return fail("--plot draws the fit of the box counts or the multifractal spectrum, not the lacunarity");
  // The plot is taken from the first counted window of the image, so further windows would be left
  // out of the picture.
  if (!options.plotFile.empty() && o.windows.size() > 1)
    return fail("--plot draws the fit of one window, not of " + std::to_string(o.windows.size()));
  if (const std::optional<std::string> problem = PicturesProblem(options)) return fail(*problem);
  // Not an option of its own but derived from the two files. RunCountCommand passes the callback
  // that makes the pictures and masks only when this is set, so another output that needs the
  // selected pixels must be added to this condition too.
  o.keepSelections = !options.overlayFile.empty() || !options.maskFile.empty();
  return line;
}

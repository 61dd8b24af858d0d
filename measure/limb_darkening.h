#pragma once

#include <cstdint>
#include <optional>

#include "core/sample_view.h"
#include "measure/box_counter.h"
#include "measure/polynomial_fit.h"

// Intensity relative to the quiet Sun: the disk darkens towards the limb, so a fixed intensity
// threshold picks out a different part of a spot at every distance from the disk's centre. The
// quiet-Sun intensity I_QS(mu) is fitted to the disk itself and the pixels are selected by
// I / I_QS(mu), the way umbra (below about 0.65) and penumbra (0.65 to 0.9) are told apart.
namespace measure {

// The solar disk in the image plane's own pixel coordinates, as the samples are held: column
// 0 at the left, row 0 at the top, the centre of pixel (column, row) at (column, row); the
// radius in pixels. (A FITS pixel (x, y), 1-based with the first row at the bottom, lies at
// column x - 1, row height - y.)
struct SolarDisk {
  double centreColumn = 0;
  double centreRow = 0;
  double radius = 0;
};

// mu of a pixel is the cosine of its heliocentric angle, seen from far away:
// sqrt(1 - (d / radius)^2) for the distance d of its centre from the disk's centre. A pixel
// with d >= radius is off the disk.
inline constexpr double kDefaultMinimumMu = 0.1;

// That mu at a point of the image plane (column, row as SolarDisk counts them); empty off the
// disk or for a disk without a radius.
std::optional<double> PlaneMu(const SolarDisk& disk, double column, double row);

// How the profile is fitted. The bins of mu are `binWidth` wide from `minimumMu` up to 1 (the
// last one may be narrower; with the defaults 0.10-0.11, 0.11-0.12, ..., 0.99-1.00, each holding
// its lower edge, the last both edges). A bin with fewer than `minimumBinPixels` defined pixels
// is skipped. Each bin gives the point (median mu, median intensity) of its pixels, and the
// polynomial of `degree` in mu is fitted through those points by least squares. Of a disk of
// more than `sampleLimit` pixels, only the pixels of every s-th row and s-th column (from row and
// column 0) are taken, s the smallest step that leaves at most that many: the medians of a
// large disk hardly move, and the fit then costs a fraction of one pass over the image.
struct LimbFitSettings {
  double minimumMu = kDefaultMinimumMu;
  double binWidth = 0.01;
  int minimumBinPixels = 16;
  int degree = 5;
  std::int64_t sampleLimit = std::int64_t{1} << 18;
};

// I_QS(mu), the quiet-Sun intensity at mu, fitted to a disk.
struct QuietSunProfile {
  Polynomial intensity;
  // The bins that entered the fit.
  int bins = 0;
  double At(double mu) const { return intensity(mu); }
};

// The profile of the disk's defined pixels with mu >= settings.minimumMu. Empty when fewer than
// degree + 1 bins hold enough pixels (a disk too small, or lying mostly outside the image).
std::optional<QuietSunProfile> FitQuietSun(const SampleView& samples, const SolarDisk& disk,
                                           const LimbFitSettings& settings = {});

// Relative intensities low..high, both included, either side open. Pixels off the disk, with mu
// below `minimumMu`, undefined, or where the profile is not above 0 are in no such window.
struct RelativeWindow {
  std::optional<double> low;
  std::optional<double> high;
  double minimumMu = kDefaultMinimumMu;
};

// The pixels whose I / I_QS(mu) lies in the window.
WindowMask RelativeMask(const SampleView& samples, const SolarDisk& disk, const QuietSunProfile& profile,
                        const RelativeWindow& window);

// The pixels a relative window can hold at all: defined, on the disk, with mu >= minimumMu and
// a profile above 0 there. The others are the undefined pixels of such a window.
WindowMask RelativeDefinedMask(const SampleView& samples, const SolarDisk& disk, const QuietSunProfile& profile,
                               double minimumMu = kDefaultMinimumMu);

// The rows firstRow .. firstRow + rows - 1 of those masks alone (row 0 of the result being row
// firstRow): a band of the frame's mask, the same bits, for a caller that needs no more at once.
WindowMask RelativeMaskOfRows(const SampleView& samples, const SolarDisk& disk, const QuietSunProfile& profile,
                              const RelativeWindow& window, int firstRow, int rows);
WindowMask RelativeDefinedMaskOfRows(const SampleView& samples, const SolarDisk& disk, const QuietSunProfile& profile,
                                     double minimumMu, int firstRow, int rows);

}  // namespace measure

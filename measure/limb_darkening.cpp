/*
 * Fits the brightness of a solar disk as a polynomial in mu = sqrt(1 - d^2 / radius^2), d being
 * the distance from the centre, and marks the pixels whose intensity relative to that profile lies
 * in a window. FitQuietSun thins the image, sorts its pixels into bins of mu and fits the bins'
 * medians. The resulting profile is then handed to the mask functions, which all end in
 * RelativeMaskOfRows, so a band of rows and the whole image are treated alike. Both passes use
 * ChordOf to visit only the columns near the disk in each row.
 */
#include "measure/limb_darkening.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <vector>

#include "measure/relative_selection.h"
#include "measure/sample_values.h"

namespace measure {

namespace {

// The columns of row `row` that may lie on the disk (one more at each end, which the exact test
// of each pixel then decides); empty (first > last) for a row off the disk.
struct Chord {
  // The defaults make an empty chord, which callers recognise by first > last.
  int first = 0, last = -1;
};

// For radius 5, centre column 10.5 and a row 3 from the centre, half is 4 and the ends 6.5 and
// 14.5 widen to columns 6 and 15. The ends are clamped to the image while still doubles, before
// the conversion to int.
Chord ChordOf(const SolarDisk& disk, int row, int width) {
  const double dy = row - disk.centreRow;
  const double square = disk.radius * disk.radius - dy * dy;
  // Written as a negation so that NaN also gives an empty chord, as does a row that only touches
  // the disk.
  if (!(square > 0)) return {};
  const double half = std::sqrt(square);
  const double first = std::max(0.0, std::floor(disk.centreColumn - half));
  const double last = std::min(width - 1.0, std::ceil(disk.centreColumn + half));
  // A disk wholly to the left or right of the image ends here: a chord starting at column 120 of a
  // width of 100 has last = 99.
  if (first > last) return {};
  return {static_cast<int>(first), static_cast<int>(last)};
}

// Needs at least one value and reorders the vector. After nth_element nothing before the middle
// exceeds it, so for an even size the lower middle value is the maximum of that part: 4, 1, 3, 2
// gives (3 + 2) / 2 = 2.5.
double MedianOf(std::vector<double>& values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 == 1) return *middle;
  return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

// Every step-th pixel of every step-th row as a view of its own, and the disk in its pixels:
// pixel (c, r) of it is pixel (step c, step r) of the whole, at the same mu.
SampleView EveryStepth(const SampleView& samples, int step) {
  SampleView sampled = samples;
  // Rounded up because pixel 0 is always taken: a width of 10 at step 3 keeps columns 0, 3, 6 and
  // 9.
  sampled.width = (samples.width + step - 1) / step;
  sampled.height = (samples.height + step - 1) / step;
  sampled.rowStride = samples.rowStride * step;
  sampled.columnStride = samples.columnStride * step;
  return sampled;
}

}  // namespace

// Gives 1 at the centre and falls towards 0 at the limb, which itself is excluded: at distance 3
// of radius 5, mu is sqrt(1 - 0.36) = 0.8. Empty too when the radius is not positive or a
// coordinate is NaN.
std::optional<double> PlaneMu(const SolarDisk& disk, double column, double row) {
  if (!(disk.radius > 0)) return std::nullopt;
  const double dx = column - disk.centreColumn, dy = row - disk.centreRow;
  const double d2 = (dx * dx + dy * dy) / (disk.radius * disk.radius);
  if (!(d2 < 1)) return std::nullopt;
  return std::sqrt(1 - d2);
}

std::optional<QuietSunProfile> FitQuietSun(const SampleView& samples, const SolarDisk& disk,
                                           const LimbFitSettings& settings) {
  assert(settings.binWidth > 0 && settings.minimumMu >= 0 && settings.minimumMu < 1);
  assert(settings.degree >= 0 && settings.degree < RelativeSelection::kMaximumTerms && settings.sampleLimit > 0);
  if (!(disk.radius > 0)) return std::nullopt;
  const double diskPixels = std::min(M_PI * disk.radius * disk.radius, static_cast<double>(samples.width) * samples.height);
  // The smallest step that brings the estimated pixel count within the limit: 10 million pixels
  // and a limit of 1 million give step 4, since step 3 would still leave about 1.1 million.
  int step = 1;
  while (diskPixels / (static_cast<double>(step) * step) > static_cast<double>(settings.sampleLimit)) ++step;
  const SampleView sampled = EveryStepth(samples, step);
  const SolarDisk sampledDisk{disk.centreColumn / step, disk.centreRow / step, disk.radius / step};

  // Bin k holds mu in [minimumMu + k binWidth, minimumMu + (k + 1) binWidth), the last one mu = 1 too.
  const int bins = std::max(1, static_cast<int>(std::ceil((1 - settings.minimumMu) / settings.binWidth - 1e-9)));
  // The 1e-9 taken off above keeps a quotient that rounding has lifted just past a whole number
  // from adding an extra bin.
  std::vector<std::vector<double>> mus(static_cast<std::size_t>(bins)), intensities(static_cast<std::size_t>(bins));
  const double radius2 = sampledDisk.radius * sampledDisk.radius;
  std::vector<double> values(static_cast<std::size_t>(sampled.width));
  for (int row = 0; row < sampled.height; ++row) {
    const Chord chord = ChordOf(sampledDisk, row, sampled.width);
    if (chord.first > chord.last) continue;
    const double dy = row - sampledDisk.centreRow;
    ReadPhysicalValues(sampled, row, chord.first, chord.last - chord.first + 1, values.data());
    for (int column = chord.first; column <= chord.last; ++column) {
      const double value = values[static_cast<std::size_t>(column - chord.first)];
      const double dx = column - sampledDisk.centreColumn, d2 = dx * dx + dy * dy;
      // The chord may hold pixels off the disk, so each is tested here. Non-finite values must
      // stay out because NaN has no order for the medians.
      if (!(d2 < radius2) || !std::isfinite(value)) continue;
      const double mu = std::sqrt(1 - d2 / radius2);
      if (!(mu >= settings.minimumMu)) continue;
      // With minimumMu 0.5 and binWidth 0.25 there are 2 bins; mu = 0.8 falls in bin 1, and mu = 1
      // gives index 2, which is brought back to 1.
      const int bin = std::min(bins - 1, static_cast<int>((mu - settings.minimumMu) / settings.binWidth));
      mus[static_cast<std::size_t>(bin)].push_back(mu);
      intensities[static_cast<std::size_t>(bin)].push_back(value);
    }
  }

  std::vector<double> binMu, binIntensity;
  for (int k = 0; k < bins; ++k) {
    if (static_cast<int>(mus[static_cast<std::size_t>(k)].size()) < settings.minimumBinPixels) continue;
    // The median mu stands for the bin rather than its middle, since the pixels need not lie
    // evenly across it. The two medians are taken separately and reorder their vectors, so mu and
    // intensity no longer pair up by index afterwards.
    binMu.push_back(MedianOf(mus[static_cast<std::size_t>(k)]));
    binIntensity.push_back(MedianOf(intensities[static_cast<std::size_t>(k)]));
  }
  // A polynomial of degree n has n + 1 coefficients, so degree 2 needs at least 3 bins.
  if (static_cast<int>(binMu.size()) < settings.degree + 1) return std::nullopt;
  std::optional<Polynomial> fitted = FitPolynomial(binMu, binIntensity, settings.degree);
  if (!fitted) return std::nullopt;
  return QuietSunProfile{*std::move(fitted), static_cast<int>(binMu.size())};
}

WindowMask RelativeMask(const SampleView& samples, const SolarDisk& disk, const QuietSunProfile& profile,
                        const RelativeWindow& window) {
  return RelativeMaskOfRows(samples, disk, profile, window, 0, samples.height);
}

// The rows firstRow to firstRow + rows - 1 must lie in the image; they become rows 0 to rows - 1
// of the mask.
WindowMask RelativeMaskOfRows(const SampleView& samples, const SolarDisk& disk, const QuietSunProfile& profile,
                              const RelativeWindow& window, int firstRow, int rows) {
  // A missing bound becomes an infinity, which leaves that side open. The centre's row is not
  // passed here; it enters through dy * dy at each call.
  const RelativeSelection selection(disk.centreColumn, disk.radius, window.minimumMu,
                                    window.low.value_or(-std::numeric_limits<double>::infinity()),
                                    window.high.value_or(std::numeric_limits<double>::infinity()), profile.intensity);
  const int wordsPerRow = WindowMask::WordsPerRowFor(samples.width);
  // The words start at zero, so rows off the disk and words outside the chord stay unselected
  // without being written.
  std::vector<std::uint64_t> words(static_cast<std::size_t>(wordsPerRow) * static_cast<std::size_t>(rows));
  double values[kValuesPerWord];
  for (int row = firstRow; row < firstRow + rows; ++row) {
    const Chord chord = ChordOf(disk, row, samples.width);
    if (chord.first > chord.last) continue;
    // The distance uses the row of the whole image while the output uses the row within the band;
    // mixing them would shift the disk in each band but the first.
    const double dy = row - disk.centreRow;
    std::uint64_t* out = words.data() + static_cast<std::size_t>(row - firstRow) * wordsPerRow;
    for (int w = chord.first / kValuesPerWord; w <= chord.last / kValuesPerWord; ++w) {
      const int first = std::max(kValuesPerWord * w, chord.first);
      const int count = std::min(kValuesPerWord * w + kValuesPerWord - 1, chord.last) - first + 1;
      ReadPhysicalValues(samples, row, first, count, values);
      // Bit 0 of the result belongs to column first, so a chord starting inside a word needs the
      // shift. With 64 values per word and a chord from column 70, word 1 takes 58 values and
      // moves them up by 6 bits.
      out[w] = SelectRelative(selection, values, first, count, dy * dy) << (first - kValuesPerWord * w);
    }
  }
  return WindowMask::FromRowWords(samples.width, rows, std::move(words));
}

WindowMask RelativeDefinedMask(const SampleView& samples, const SolarDisk& disk, const QuietSunProfile& profile,
                               double minimumMu) {
  return RelativeDefinedMaskOfRows(samples, disk, profile, minimumMu, 0, samples.height);
}

WindowMask RelativeDefinedMaskOfRows(const SampleView& samples, const SolarDisk& disk, const QuietSunProfile& profile,
                                     double minimumMu, int firstRow, int rows) {
  // Every relative intensity of a defined pixel lies in the fully open window; NaN does not.
  return RelativeMaskOfRows(samples, disk, profile, {std::nullopt, std::nullopt, minimumMu}, firstRow, rows);
}

}  // namespace measure

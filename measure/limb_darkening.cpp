#include "measure/limb_darkening.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <vector>

#include "measure/sample_values.h"

namespace measure {

namespace {

// The columns of row `row` that may lie on the disk (one more at each end, which the exact test
// of each pixel then decides); empty (first > last) for a row off the disk.
struct Chord {
  int first = 0, last = -1;
};

Chord ChordOf(const SolarDisk& disk, int row, int width) {
  const double dy = row - disk.centreRow;
  const double square = disk.radius * disk.radius - dy * dy;
  if (!(square > 0)) return {};
  const double half = std::sqrt(square);
  const double first = std::max(0.0, std::floor(disk.centreColumn - half));
  const double last = std::min(width - 1.0, std::ceil(disk.centreColumn + half));
  if (first > last) return {};
  return {static_cast<int>(first), static_cast<int>(last)};
}

// mu at a squared distance d2 from the disk's centre; NaN off the disk.
inline double MuAt(double d2, double radius2) {
  return d2 < radius2 ? std::sqrt(1 - d2 / radius2) : std::numeric_limits<double>::quiet_NaN();
}

// Calls visit(column, mu, value) for every pixel of the row on the disk, its physical value
// read (NaN for undefined).
template <typename Visit>
void ForEachDiskPixel(const SampleView& samples, const SolarDisk& disk, int row, const Visit& visit) {
  const Chord chord = ChordOf(disk, row, samples.width);
  if (chord.first > chord.last) return;
  const double dy = row - disk.centreRow, radius2 = disk.radius * disk.radius;
  double values[kValuesPerWord];
  for (int start = chord.first; start <= chord.last; start += kValuesPerWord) {
    const int count = std::min(kValuesPerWord, chord.last - start + 1);
    ReadPhysicalValues(samples, row, start, count, values);
    for (int b = 0; b < count; ++b) {
      const double dx = start + b - disk.centreColumn;
      const double mu = MuAt(dx * dx + dy * dy, radius2);
      if (mu == mu) visit(start + b, mu, values[b]);
    }
  }
}

double MedianOf(std::vector<double>& values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 == 1) return *middle;
  return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

// The mask of the disk pixels for which selects(mu, value) holds.
template <typename Selects>
WindowMask DiskMaskWhere(const SampleView& samples, const SolarDisk& disk, const Selects& selects) {
  const int wordsPerRow = WindowMask::WordsPerRowFor(samples.width);
  std::vector<std::uint64_t> words(static_cast<std::size_t>(wordsPerRow) * static_cast<std::size_t>(samples.height));
  for (int row = 0; row < samples.height; ++row) {
    std::uint64_t* out = words.data() + static_cast<std::size_t>(row) * wordsPerRow;
    ForEachDiskPixel(samples, disk, row, [&](int column, double mu, double value) {
      if (selects(mu, value)) out[column / 64] |= std::uint64_t{1} << (column % 64);
    });
  }
  return WindowMask::FromRowWords(samples.width, samples.height, std::move(words));
}

}  // namespace

std::optional<QuietSunProfile> FitQuietSun(const SampleView& samples, const SolarDisk& disk,
                                           const LimbFitSettings& settings) {
  assert(settings.binWidth > 0 && settings.minimumMu >= 0 && settings.minimumMu < 1 && settings.degree >= 0);
  if (!(disk.radius > 0)) return std::nullopt;
  const double diskPixels = std::min(M_PI * disk.radius * disk.radius, static_cast<double>(samples.width) * samples.height);
  int step = 1;
  while (diskPixels / (static_cast<double>(step) * step) > static_cast<double>(settings.sampleLimit)) ++step;

  // Bin k holds mu in [minimumMu + k binWidth, minimumMu + (k + 1) binWidth), the last one mu = 1 too.
  const int bins = std::max(1, static_cast<int>(std::ceil((1 - settings.minimumMu) / settings.binWidth - 1e-9)));
  std::vector<std::vector<double>> mus(static_cast<std::size_t>(bins)), intensities(static_cast<std::size_t>(bins));
  for (int row = 0; row < samples.height; row += step) {
    ForEachDiskPixel(samples, disk, row, [&](int column, double mu, double value) {
      if (column % step != 0 || !(mu >= settings.minimumMu) || !std::isfinite(value)) return;
      const int bin = std::min(bins - 1, static_cast<int>((mu - settings.minimumMu) / settings.binWidth));
      mus[static_cast<std::size_t>(bin)].push_back(mu);
      intensities[static_cast<std::size_t>(bin)].push_back(value);
    });
  }

  std::vector<double> binMu, binIntensity;
  for (int k = 0; k < bins; ++k) {
    if (static_cast<int>(mus[static_cast<std::size_t>(k)].size()) < settings.minimumBinPixels) continue;
    binMu.push_back(MedianOf(mus[static_cast<std::size_t>(k)]));
    binIntensity.push_back(MedianOf(intensities[static_cast<std::size_t>(k)]));
  }
  if (static_cast<int>(binMu.size()) < settings.degree + 1) return std::nullopt;
  std::optional<Polynomial> fitted = FitPolynomial(binMu, binIntensity, settings.degree);
  if (!fitted) return std::nullopt;
  return QuietSunProfile{*std::move(fitted), static_cast<int>(binMu.size())};
}

WindowMask RelativeMask(const SampleView& samples, const SolarDisk& disk, const QuietSunProfile& profile,
                        const RelativeWindow& window) {
  const double low = window.low.value_or(-std::numeric_limits<double>::infinity());
  const double high = window.high.value_or(std::numeric_limits<double>::infinity());
  const double minimumMu = window.minimumMu;
  return DiskMaskWhere(samples, disk, [&](double mu, double value) {
    if (!(mu >= minimumMu)) return false;
    const double quiet = profile.At(mu);
    const double relative = value / quiet;
    return quiet > 0 && relative >= low && relative <= high;
  });
}

WindowMask RelativeDefinedMask(const SampleView& samples, const SolarDisk& disk, const QuietSunProfile& profile,
                               double minimumMu) {
  return DiskMaskWhere(samples, disk, [&](double mu, double value) {
    return mu >= minimumMu && value == value && profile.At(mu) > 0;
  });
}

}  // namespace measure

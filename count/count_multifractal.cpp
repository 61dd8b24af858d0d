#include "count/count_multifractal.h"

#include <cmath>
#include <vector>

#include "measure/sample_values.h"

namespace {

// A pixel's weight from its value v; `quietSun` is I_QS(mu) at the pixel for the deficit.
double WeightOf(WeightKind weight, double v, double quietSun) {
  switch (weight) {
    case WeightKind::Abs: return std::abs(v);
    case WeightKind::Value: return v > 0 ? v : 0;
    case WeightKind::Deficit: return quietSun - v > 0 ? quietSun - v : 0;
  }
  return 0;
}

// I_QS(mu) at the pixel, 0 off the disk.
double QuietSunAt(const RelativeScale& sun, int column, int row) {
  const double dx = column - sun.disk.centreColumn, dy = row - sun.disk.centreRow;
  const double d2 = dx * dx + dy * dy, r2 = sun.disk.radius * sun.disk.radius;
  if (!(d2 < r2)) return 0;
  return sun.profile.At(std::sqrt(1 - d2 / r2));
}

}  // namespace

measure::WeightRows WeightRowsOf(const SampleView& samples, const measure::WindowMask& mask,
                                 const measure::Region& region, bool fromBottom, WeightKind weight,
                                 const RelativeScale* sun) {
  return [&samples, &mask, region, fromBottom, weight, sun](std::int64_t y, std::span<double> out) {
    const int row = fromBottom ? region.y2 - 1 - static_cast<int>(y) : region.y1 - 1 + static_cast<int>(y);
    measure::ReadPhysicalValues(samples, row, region.x1 - 1, static_cast<int>(out.size()), out.data());
    for (std::size_t x = 0; x < out.size(); ++x) {
      const int column = region.x1 - 1 + static_cast<int>(x);
      const double v = out[x];
      if (!mask.InWindow(column, row) || std::isnan(v)) {
        out[x] = 0;
        continue;
      }
      out[x] = WeightOf(weight, v, sun != nullptr ? QuietSunAt(*sun, column, row) : 0);
    }
  };
}

measure::WindowMask WeighedMask(const SampleView& samples, const measure::WindowMask& mask,
                                const measure::Region& region, WeightKind weight, const RelativeScale* sun) {
  const int words = measure::WindowMask::WordsPerRowFor(mask.width());
  std::vector<std::uint64_t> bits(static_cast<std::size_t>(words) * static_cast<std::size_t>(mask.height()), 0);
  const measure::WeightRows rows = WeightRowsOf(samples, mask, region, false, weight, sun);
  std::vector<double> row(static_cast<std::size_t>(region.x2 - region.x1 + 1));
  for (int y = region.y1 - 1; y < region.y2; ++y) {
    rows(y - (region.y1 - 1), row);
    std::uint64_t* out = bits.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(words);
    for (std::size_t x = 0; x < row.size(); ++x)
      if (row[x] > 0) {
        const std::size_t column = static_cast<std::size_t>(region.x1 - 1) + x;
        out[column / 64] |= std::uint64_t{1} << (column % 64);
      }
  }
  return measure::WindowMask::FromRowWords(mask.width(), mask.height(), std::move(bits));
}

std::optional<std::string> SpectrumLimitProblem(const CountRequest& request, const measure::Region& region) {
  if (request.measureKind != MeasureKind::Multifractal) return std::nullopt;
  const std::int64_t width = static_cast<std::int64_t>(region.x2) - region.x1 + 1;
  const std::int64_t height = static_cast<std::int64_t>(region.y2) - region.y1 + 1;
  const std::size_t moments = request.moments ? request.moments->size() : DefaultMoments().size();
  const std::uint64_t bytes = measure::SpectrumBytes(request.plan, width, height, moments);
  const std::optional<std::string> problem = measure::MemoryProblem(bytes);
  if (!problem) return std::nullopt;
  return "--measure multifractal over this region " + *problem;
}

// Arbitrary bytes as the arguments of `korvalumetrika count`, one a line, read as the command
// reads them; a request it accepts is then measured on a small picture held in memory, as the
// Python module measures an array. What the parser accepts must be a request the count can run:
// rasters distinct, largest first, within their range (none only for a range chosen from the
// region), a --vary step above 0, a seed grid laid once with every box; and what the count gives
// must be whole: the fit's range inside the rasters, the warnings each once in their order.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/count_options.h"
#include "count/count_held_source.h"
#include "count/count_image.h"
#include "fuzz/support/fuzz_check.h"

namespace {

constexpr int kWidth = 23, kHeight = 17;

// A spot with a ragged edge on a dim background, levels 0..255.
const std::vector<std::uint8_t>& Picture() {
  static const std::vector<std::uint8_t> picture = [] {
    std::vector<std::uint8_t> p(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const int d = (x - 11) * (x - 11) + (y - 8) * (y - 8) + (x * 7 + y * 3) % 11;
        p[static_cast<std::size_t>(y * kWidth + x)] = static_cast<std::uint8_t>(d < 40 ? 200 - d : 20 + (x + y) % 30);
      }
    return p;
  }();
  return picture;
}

void CheckRequest(const CountRequest& r) {
  const measure::SeriesPlan& plan = r.plan;
  Require(!plan.rasters.empty() || plan.chooseFitRange, "rasters are given unless the region chooses them");
  for (std::size_t k = 0; k < plan.rasters.size(); ++k) {
    Require(plan.rasters[k] >= 1 && plan.rasters[k] <= kLargestCountRaster, "a raster lies in its range");
    Require(k == 0 || plan.rasters[k] < plan.rasters[k - 1], "rasters are distinct, largest first");
  }
  Require(!r.vary || (std::isfinite(*r.vary) && *r.vary > 0), "a --vary step is above 0");
  if (plan.grid == measure::Grid::Seed)
    Require(plan.origins.kind == measure::OriginPlan::Kind::Single && plan.boxes == measure::Boxes::Cut,
            "the seed grid is laid once, with every box");
  if (plan.origins.kind == measure::OriginPlan::Kind::Spread) Require(plan.origins.count >= 1, "spread origins are some");
}

void CheckMeasured(const CountedImage& image) {
  const measure::SeriesMeasurement& m = image.measurement;
  Require(m.fitBegin <= m.fitEnd && m.fitEnd <= m.rasters.size(), "the fit's range lies among the rasters");
  for (std::size_t k = 1; k < image.warnings.size(); ++k)
    Require(image.warnings[k - 1].code < image.warnings[k].code, "each warning once, in the order of the codes");
  if (image.varyLow && image.varyHigh) Require(*image.varyLow <= *image.varyHigh, "d_vary_min is not above d_vary_max");
  if (m.dimensionLow && m.dimensionHigh)
    Require(*m.dimensionLow <= *m.dimensionHigh, "d_ci_lo is not above d_ci_hi");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments(1);
  for (std::size_t k = 0; k < size; ++k) {
    if (data[k] == '\n') arguments.emplace_back();
    else arguments.back() += static_cast<char>(data[k]);
  }
  const CountCommandLine line = ReadCountCommandLine(arguments, 1);
  if (line.outcome != ParseOutcome::Run) return 0;
  CheckRequest(line.options.request);
  // Arguments name the image; the one held in memory stands for it.
  SampleView view;
  view.data = reinterpret_cast<const std::byte*>(Picture().data());
  view.width = kWidth, view.height = kHeight, view.rowStride = kWidth, view.columnStride = 1;
  const CountSource source = HeldCountSource(view, false, "");
  const Outcome<MeasuredImage> measured = CountReadImage(line.options.request, "held", source);
  if (!measured) return 0;
  for (const CountedImage& image : measured->counted) CheckMeasured(image);
  return 0;
}

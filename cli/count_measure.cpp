#include "cli/count_measure.h"

namespace {

// Where the image has undefined pixels, the grey mapping gave them alone level 0.
constexpr measure::BrightnessWindow kDefinedLevels{1, 255};

}  // namespace

CountedImage MeasureCountSource(const std::string& argument, const CountSource& source, const measure::Region& region,
                                const CountOptions& options) {
  const GreyImage& grey = source.grey;
  const measure::GreyView view{grey.pixels.data(), grey.width, grey.height, grey.width};
  measure::WindowMask mask = measure::WindowMask::Build(view, options.window);
  CountedImage counted;
  if (source.undefined > 0) {
    // An undefined pixel never counts, whatever the window.
    const measure::WindowMask defined = measure::WindowMask::Build(view, kDefinedLevels);
    mask.Intersect(defined);
    const std::int64_t pixels =
        (static_cast<std::int64_t>(region.x2) - region.x1 + 1) * (static_cast<std::int64_t>(region.y2) - region.y1 + 1);
    counted.undefined = pixels - measure::CountCoveringBoxes(defined, region, 1, 0, 0);
  }
  counted.name = argument;
  counted.window = options.window;
  counted.region = RegionInSource(region, source);
  counted.grid = options.plan.grid;
  counted.measurement = measure::MeasureSeries(mask, region, options.plan);
  return counted;
}

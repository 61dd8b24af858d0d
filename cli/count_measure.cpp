#include "cli/count_measure.h"

CountedImage MeasureCountSource(const std::string& argument, const CountSource& source, const measure::Region& region,
                                const CountOptions& options) {
  const GreyImage& grey = source.grey;
  const measure::GreyView view{grey.pixels.data(), grey.width, grey.height, grey.width};
  const measure::WindowMask mask = measure::WindowMask::Build(view, options.window);
  CountedImage counted;
  counted.name = argument;
  counted.window = options.window;
  counted.region = RegionInSource(region, source);
  counted.grid = options.plan.grid;
  counted.measurement = measure::MeasureSeries(mask, region, options.plan);
  return counted;
}

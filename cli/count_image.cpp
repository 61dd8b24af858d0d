#include "cli/count_image.h"

#include <new>

#include "cli/count_append.h"
#include "cli/count_measure.h"
#include "cli/count_output.h"
#include "cli/count_source.h"
#include "cli/result_file_path.h"

namespace {

ImageOutcome Failed(const std::string& argument, const std::string& why, int exitCode = kExitFailed) {
  ImageOutcome outcome;
  outcome.error = argument + ": " + why;
  outcome.exitCode = exitCode;
  return outcome;
}

// The options a refusal names: those that set the size of the work.
std::string PlanOptionsText(const CountOptions& o) {
  std::string text = "--origins ";
  text += o.plan.origins.kind == measure::OriginPlan::Kind::All ? "all" : std::to_string(o.plan.origins.count);
  text += " with --rasters up to ";
  text += std::to_string(o.plan.rasters.front());
  return text;
}

ImageOutcome CountImage(const CountOptions& o, const std::string& argument) {
  const Outcome<CountSource> source = ReadCountSource(argument, o.mapping);
  if (!source) return Failed(argument, source.reason());
  const Outcome<measure::Region> region = RegionInImage(o.region, *source);
  if (!region) return Failed(argument, region.reason());
  if (const std::optional<std::string> problem = measure::LimitProblem(o.plan, *region))
    return Failed(argument, PlanOptionsText(o) + " over this region " + *problem, kExitBadUsage);

  ImageOutcome outcome;
  CountedImage counted = MeasureCountSource(argument, *source, *region, o);
  if (o.append) {
    const Outcome<std::string> appended =
        AppendCountRecords(ResultFilePathFor(argument, source->path), counted.measurement);
    if (appended) counted.resultFile = *appended;
    else outcome = Failed(argument, appended.reason());
  }
  outcome.output = FormatCountedImage(counted, o.format, LayoutOf(o));
  outcome.counted = std::move(counted);
  return outcome;
}

}  // namespace

ImageOutcome CountImageFile(const CountOptions& o, const std::string& argument) {
  try {
    return CountImage(o, argument);
  } catch (const std::bad_alloc&) {
    return Failed(argument, "not enough memory to count it so");
  }
}

CountLayout LayoutOf(const CountOptions& options) {
  return {options.plan.origins.kind != measure::OriginPlan::Kind::Single, options.append};
}

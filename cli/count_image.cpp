/*
 * Takes one image argument through the whole count: read the source, settle the region, check the
 * limits, measure each window, append if asked, and format the results. Nothing is printed here;
 * texts, errors and the exit code travel back in an ImageOutcome. Problems found before the
 * measuring refuse the image as a whole, while a window that fails later leaves the results of the
 * others in place.
 */
#include "cli/count_image.h"

#include <cstdio>
#include <new>
#include <optional>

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
  // The first raster is quoted as the upper end, so the list must not be empty and must begin with
  // its largest raster.
  text += std::to_string(o.plan.rasters.front());
  return text;
}

Outcome<measure::Region> RegionOf(const CountOptions& o, const CountSource& source) {
  if (!o.arcsecRegion) return RegionInImage(o.region, source);
  // Corners given in arcseconds are first turned into a pixel region of the source, which then
  // passes through the same RegionInImage step as a region given in pixels.
  const Outcome<measure::Region> inSource = RegionOfArcsec(o.arcsecRegion->corner1, o.arcsecRegion->corner2, source);
  if (!inSource) return inSource;
  return RegionInImage(*inSource, source);
}

std::string DegreesText(double degrees) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", degrees);
  return text;
}

// Why the region's centre lies too far from disk centre for --max-angle, or nothing.
std::optional<std::string> AngleProblem(double maxAngle, const CountSource& source, const measure::Region& region) {
  const measure::Region r = RegionInSource(region, source);
  // Dividing by 2.0 keeps the half pixel: columns 1 to 4 have their centre at 2.5, where
  // whole-number division would give 2.
  const FitsPixel centre{(r.x1 + r.x2) / 2.0, (r.y1 + r.y2) / 2.0};
  const std::string limit = "--max-angle " + DegreesText(maxAngle);
  // An angle that can't be computed refuses the image instead of letting it pass the limit
  // unchecked.
  if (!source.coordinates.HasWorldCoordinates() || !source.coordinates.ObserverDistance())
    return "the region's angle from disk centre is unknown (the header gives no helioprojective coordinates with "
           "DSUN_OBS), so " + limit + " cannot admit it";
  const std::optional<double> angle = source.coordinates.AngleFromDiskCentre(centre);
  if (!angle) return "the region's centre lies off the solar disk, beyond " + limit;
  // A centre exactly at the limit is still admitted.
  if (*angle > maxAngle) return "the region's centre lies " + DegreesText(*angle) + " degrees from disk centre, beyond " + limit;
  return std::nullopt;
}

}  // namespace

ImageOutcome CountReadImage(const CountOptions& o, const std::string& argument, const CountSource& source,
                            const measure::SeriesCheckpoint& checkpoint) {
  const Outcome<measure::Region> region = RegionOf(o, source);
  if (!region) return Failed(argument, region.reason());
  if (o.maxAngle) {
    if (const std::optional<std::string> problem = AngleProblem(*o.maxAngle, source, *region))
      return Failed(argument, *problem);
  }
  // This comes before the measuring, so that too large a plan costs no work. It counts as bad
  // usage because the options set the size of the plan.
  if (const std::optional<std::string> problem = measure::LimitProblem(o.plan, *region))
    return Failed(argument, PlanOptionsText(o) + " over this region " + *problem, kExitBadUsage);

  ImageOutcome outcome;
  // Only the first failure is kept as the error text. The loop goes on after it, so an outcome can
  // hold both results and an error.
  const auto fail = [&](const std::string& why) {
    if (!outcome.error.empty()) return;
    outcome.error = argument + ": " + why;
    outcome.exitCode = kExitFailed;
  };
  for (Outcome<CountedImage>& measured : MeasureCountSource(argument, source, *region, o, checkpoint)) {
    if (!measured) {
      fail(measured.reason());
      continue;
    }
    CountedImage& counted = *measured;
    // The append must come before the formatting, since the result file's name is one of the
    // columns. If it fails, the counts are still reported, with that name left empty.
    if (o.append) {
      const Outcome<std::string> appended =
          AppendCountRecords(ResultFilePathFor(argument, source.path), counted.measurement);
      if (appended) counted.resultFile = *appended;
      else fail(appended.reason());
    }
    // The JSON objects of one image's windows are separated as those of the images are.
    if (o.format == OutputFormat::Json && !outcome.counted.empty()) outcome.output += ",\n";
    outcome.output += FormatCountedImage(counted, o.format, LayoutOf(o));
    // The move comes last because the formatting still reads `counted`. The list also tells the
    // next window whether it needs a separator.
    outcome.counted.push_back(std::move(counted));
  }
  return outcome;
}

ImageOutcome CountImageFile(const CountOptions& o, const std::string& argument) {
  // Running out of memory becomes a failure of this image alone, so the other images of the run
  // can still be counted.
  try {
    const Outcome<CountSource> source = ReadCountSource(argument, o.mapping, ReadsAnySamples(o));
    if (!source) return Failed(argument, source.reason());
    return CountReadImage(o, argument, *source);
  } catch (const std::bad_alloc&) {
    return Failed(argument, "not enough memory to count it so");
  }
}

// CountImageFile passes the answer to ReadCountSource; one window that reads samples is enough for
// a yes.
bool ReadsAnySamples(const CountOptions& o) {
  for (const CountWindow& window : o.windows)
    if (ReadsSamples(window)) return true;
  return false;
}

CountLayout LayoutOf(const CountOptions& options) {
  // Only a plan of kind Single does without the origin columns; any other kind turns them on, even
  // with a count of 1.
  return {options.plan.origins.kind != measure::OriginPlan::Kind::Single, options.append};
}

/*
 * Counts one image for a request, from reading its file to the measured windows and the text of
 * what failed. CountImageFile locates the file, CountLocatedImageFile chooses how to read it, and
 * CountReadImage settles the region, checks the limits, measures and appends. A refusal before
 * measuring fails the whole image, while the failure of one window is noted beside the windows
 * that were counted. LayoutOf takes the output's layout from the same request, so that columns and
 * measurements agree.
 */
#include "count/count_image.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>

#include "count/count_append.h"
#include "count/count_measure.h"
#include "count/count_source.h"
#include "count/count_multifractal.h"
#include "count/result_file_path.h"
#include "measure/fit_range.h"

namespace {

// The refusal of a request (exit code 2) or the failure of an image (exit code 1).
Failure Failed(const std::string& argument, const std::string& why, int exitCode = 1) {
  // The exit code defaults to that of a failed image; callers pass 2 where the request itself asks
  // too much.
  return Failure{argument + ": " + why, exitCode};
}

// The options a refusal names: those that set the size of the work.
std::string PlanOptionsText(const measure::SeriesPlan& plan) {
  // Reads the first raster as the largest, so the plan must hold at least one; PlanOver has filled
  // an empty list by then. Four origins and rasters from 64 down give "--origins 4 with --rasters
  // up to 64".
  std::string text = "--origins ";
  text += plan.origins.kind == measure::OriginPlan::Kind::All ? "all" : std::to_string(plan.origins.count);
  text += " with --rasters up to ";
  text += std::to_string(plan.rasters.front());
  return text;
}

// The request's plan over the region: the rasters to choose the fit range from, where the request
// leaves them to the region.
measure::SeriesPlan PlanOver(const measure::SeriesPlan& plan, const measure::Region& region) {
  // Rasters named in the request win; otherwise a copy is filled for this region, so the shared
  // request stays unchanged for the next image.
  if (!plan.rasters.empty()) return plan;
  measure::SeriesPlan over = plan;
  over.rasters = measure::RangeCandidates(region);
  return over;
}

// The region in the picture's numbering; with --track the tracked place, its centre kept for
// the rows.
Outcome<measure::Region> RegionOf(const CountRequest& o, const CountSource& source,
                                  std::optional<TrackedCentre>* tracked) {
  // The track is looked at first, then the arcsecond corners, and the pixel region last. `tracked`
  // is written only on the first way and stays empty on the others.
  if (o.track) {
    Outcome<TrackedPlace> place = TrackedRegion(*o.track, source);
    if (!place) return Failure{place.reason()};
    // The follow step is a refinement: when the window gives no centroid, the place carried to the
    // frame's time stands.
    if (o.track->follow) {
      if (const std::optional<FitsPixel> centroid = FirstWindowCentroid(source, RegionInSource(place->region, source), o))
        place = FollowedPlace(*place, *centroid, source);
    }
    *tracked = place->centre;
    // Turning the rows round is its own inverse.
    return RegionInSource(place->region, source);
  }
  if (!o.arcsecRegion) return RegionInImage(o.region, source);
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
  // The world coordinates count rows as the source does, so the region is turned back from the
  // picture's numbering first.
  const measure::Region r = RegionInSource(region, source);
  // The corners are inclusive pixel numbers, so the centre may fall between pixels: x1 = 1 and x2
  // = 4 give 2.5.
  const FitsPixel centre{(r.x1 + r.x2) / 2.0, (r.y1 + r.y2) / 2.0};
  const std::string limit = "--max-angle " + DegreesText(maxAngle);
  // Comes before the angle is asked for, so that a missing angle below can be read as a centre off
  // the disk.
  if (!source.coordinates.HasWorldCoordinates() || !source.coordinates.ObserverDistance())
    return "the region's angle from disk centre is unknown (the header gives no helioprojective coordinates with "
           "DSUN_OBS), so " + limit + " cannot admit it";
  const std::optional<double> angle = source.coordinates.AngleFromDiskCentre(centre);
  if (!angle) return "the region's centre lies off the solar disk, beyond " + limit;
  if (*angle > maxAngle) return "the region's centre lies " + DegreesText(*angle) + " degrees from disk centre, beyond " + limit;
  return std::nullopt;
}

}  // namespace

// The checks run from region to angle to work limits, before any window is measured, so a refused
// image appends nothing.
Outcome<MeasuredImage> CountReadImage(const CountRequest& o, const std::string& argument, const CountSource& source,
                                      const measure::SeriesCheckpoint& checkpoint) {
  std::optional<TrackedCentre> tracked;
  const Outcome<measure::Region> region = RegionOf(o, source, &tracked);
  if (!region) return Failed(argument, region.reason());
  if (o.maxAngle) {
    if (const std::optional<std::string> problem = AngleProblem(*o.maxAngle, source, *region))
      return Failed(argument, *problem);
  }
  // Made only now because the candidate rasters depend on the region.
  const measure::SeriesPlan plan = PlanOver(o.plan, *region);
  if (const std::optional<std::string> problem = measure::LimitProblem(plan, *region))
    return Failed(argument, PlanOptionsText(plan) + " over this region " + *problem, 2);
  if (const std::optional<std::string> problem = SpectrumLimitProblem(o, *region)) return Failed(argument, *problem, 2);

  MeasuredImage measured;
  // Keeps the first failure; later ones do not replace its text.
  const auto fail = [&](const std::string& why) {
    if (measured.failure.empty()) measured.failure = argument + ": " + why;
  };
  // A failed window is skipped and the loop goes on, so one image can return both counted windows
  // and a failure.
  for (Outcome<CountedImage>& window : MeasureCountSource(argument, source, *region, o, plan, checkpoint)) {
    if (!window) {
      fail(window.reason());
      continue;
    }
    CountedImage& counted = *window;
    counted.track = tracked;
    if (o.append) {
      // A failed append leaves the window among the counted ones, with an empty result file.
      const Outcome<std::string> appended =
          AppendCountRecords(ResultFilePathFor(argument, source.path), counted.measurement);
      if (appended) counted.resultFile = *appended;
      else fail(appended.reason());
    }
    measured.counted.push_back(std::move(counted));
  }
  return measured;
}

Outcome<MeasuredImage> CountImageFile(const CountRequest& o, const std::string& argument, const SourceUse& use) {
  return CountLocatedImageFile(o, argument, LocateImage(argument), use);
}

Outcome<MeasuredImage> CountLocatedImageFile(const CountRequest& o, const std::string& argument,
                                             const Outcome<std::string>& located, const SourceUse& use) {
  // Covers reading, counting and the caller's use, so running out of memory fails this image
  // instead of ending the run.
  try {
    std::vector<std::string> notes;
    // A given `use` forces reading the image whole, since it receives the source after the count.
    const SourceReading reading = CountsInBlocks(o, static_cast<bool>(use)) ? SourceReading::InBlocks : SourceReading::Whole;
    const Outcome<CountSource> source = ReadLocatedCountSource(located, o.mapping, o.hdu, &notes, reading);
    if (!source) return Failed(argument, source.reason());
    Outcome<MeasuredImage> measured = CountReadImage(o, argument, *source);
    if (measured)
      for (const std::string& note : notes) measured->notes.push_back(argument + ": " + note);
    // Runs only when a window was counted, and its failure does not hide an earlier one.
    if (measured && use && !measured->counted.empty()) {
      const Outcome<void> used = use(*source, *measured);
      if (!used && measured->failure.empty()) measured->failure = argument + ": " + used.reason();
    }
    return measured;
  } catch (const std::bad_alloc&) {
    return Failed(argument, "not enough memory to count it so");
  }
}

bool CountsInBlocks(const CountRequest& o, bool imageUsedAfter) {
  if (imageUsedAfter || o.keepSelections || o.measureKind == MeasureKind::Multifractal) return false;
  // The features read their pixels' values as a values window's blocks pass.
  if (o.features)
    return std::all_of(o.windows.begin(), o.windows.end(),
                       [](const CountWindow& window) { return std::holds_alternative<measure::ValueWindow>(window); });
  // One window that needs the whole plane decides for the image, because its windows share one
  // reading.
  return std::all_of(o.windows.begin(), o.windows.end(), [&](const CountWindow& window) {
    if (std::holds_alternative<measure::ValueWindow>(window)) return true;
    return std::holds_alternative<measure::BrightnessWindow>(window) && o.mapping.kind != GreyMapping::Kind::Stretch;
  });
}

// Filled by position in the order of CountLayout's fields; origins columns appear for each plan
// but a single origin.
CountLayout LayoutOf(const CountRequest& options) {
  return {options.plan.origins.kind != measure::OriginPlan::Kind::Single, options.append, options.features,
          options.measureKind, options.vary.has_value()};
}

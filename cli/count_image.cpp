#include "cli/count_image.h"

#include <cmath>
#include <filesystem>
#include <new>

#include "cli/result_file_path.h"
#include "core/image_names.h"
#include "core/result_append.h"
#include "image/image_import.h"
#include "measure/box_counter.h"
#include "measure/series_measurement.h"
#include "platform/directory.h"

namespace {

// The file an IMAGE argument stands for, in the folder the argument names: the file of that
// path; for a name without a dot, the image of that name as the N command finds it (its first
// 20 characters: NAME.VLS, NAME.PCX, then NAME with an imported extension); for a file name,
// that entry in any letter case. A file name that is not there stands for no other file: a
// missing sun.fits is never a measurement of SUN.VLS.
bool IsFileName(const std::string& argument) {
  return std::filesystem::path(argument).filename().string().find('.') != std::string::npos;
}

std::optional<std::string> LocateImage(const std::string& argument) {
  const std::filesystem::path given(argument);
  const std::string folder = given.has_parent_path() ? given.parent_path().string() : ".";
  const std::string name = given.filename().string();
  if (std::optional<std::string> found = FindImageFile(folder, name)) return found;
  if (IsFileName(argument)) {
    const std::optional<std::string> entry = FindEntryIn(folder, name);
    if (!entry) return std::nullopt;
    return FindImageFile(folder, *entry);
  }
  const std::string imageName = ImageNameOf(name);
  if (imageName.empty() || imageName == name) return std::nullopt;
  return FindImageFile(folder, imageName);
}

measure::SeriesPlan PlanOf(const CountOptions& o) {
  measure::SeriesPlan plan;
  plan.rasters = o.rasters;
  plan.origins = o.origins == OriginMode::Seed  ? measure::OriginPlan::Seed
                 : o.origins == OriginMode::All ? measure::OriginPlan::All
                                                : measure::OriginPlan::Spread;
  plan.originCount = o.originCount;
  return plan;
}

std::string SizeText(const GreyImage& image) {
  return std::to_string(image.width) + " x " + std::to_string(image.height);
}

// Appends the two records of every consecutive pair of rasters whose counts are both above 0,
// as the V command writes them; answers what failed, or the empty text.
std::string AppendPairs(const std::string& path, const measure::SeriesMeasurement& m) {
  const auto record = [](const measure::RasterSeries& r) {
    return ResultRecord{std::log(static_cast<double>(r.raster)), std::log(static_cast<double>(r.boxes))};
  };
  for (std::size_t k = 1; k < m.rasters.size(); ++k) {
    if (m.rasters[k - 1].boxes == 0 || m.rasters[k].boxes == 0) continue;
    if (const auto error = AppendResultPair(path, record(m.rasters[k - 1]), record(m.rasters[k])))
      return error->Report();
  }
  return {};
}

ImageOutcome CountImage(const CountOptions& o, const std::string& argument) {
  ImageOutcome outcome;
  const auto fail = [&](const std::string& why) {
    outcome.error = argument + ": " + why;
    return outcome;
  };
  const std::optional<std::string> path = LocateImage(argument);
  if (!path && IsFileName(argument)) return fail("no such file");
  if (!path) return fail("no such image (no file of that path, nor NAME.VLS, NAME.PCX or NAME with an image extension)");
  ImportOutcome imported = ReadGreyImage(*path, o.mapping);
  if (!imported.image) {
    // The import names the file by the path it was given; the user knows it by the argument.
    const std::string prefix = *path + ": ";
    const bool named = imported.error.rfind(prefix, 0) == 0;
    return fail(named ? imported.error.substr(prefix.size()) : imported.error);
  }
  const GreyImage& grey = imported.image->grey;
  measure::Region region{1, 1, grey.width, grey.height};
  if (o.region) {
    region = {(*o.region)[0], (*o.region)[1], (*o.region)[2], (*o.region)[3]};
    if (region.x2 > grey.width || region.y2 > grey.height)
      return fail("the region " + std::to_string(region.x1) + "," + std::to_string(region.y1) + "," +
                  std::to_string(region.x2) + "," + std::to_string(region.y2) + " reaches beyond the image of " +
                  SizeText(grey) + " pixels");
  }
  const measure::GreyView view{grey.pixels.data(), grey.width, grey.height, grey.width};
  const measure::WindowMask mask = measure::WindowMask::Build(view, {o.windowLow, o.windowHigh});
  CountedImage counted;
  counted.name = argument;
  counted.windowLow = o.windowLow;
  counted.windowHigh = o.windowHigh;
  counted.x1 = region.x1, counted.y1 = region.y1, counted.x2 = region.x2, counted.y2 = region.y2;
  counted.measurement = measure::MeasureSeries(mask, region, PlanOf(o));
  if (o.append) {
    if (const std::string problem = AppendPairs(ResultFilePathFor(argument, *path), counted.measurement); !problem.empty())
      outcome.error = argument + ": " + problem;
  }
  outcome.output = FormatCountedImage(counted, o.format);
  outcome.counted = std::move(counted);
  return outcome;
}

}  // namespace

ImageOutcome CountImageFile(const CountOptions& o, const std::string& argument) {
  try {
    return CountImage(o, argument);
  } catch (const std::bad_alloc&) {
    ImageOutcome outcome;
    outcome.error = argument + ": not enough memory to count it so";
    return outcome;
  }
}


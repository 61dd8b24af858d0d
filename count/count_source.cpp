/*
 * Turns an IMAGE argument into a CountSource and moves regions between the source's row numbering
 * and the picture's. LocateImage settles the path or a refusal; ReadLocatedCountSource takes that
 * outcome, and either opens the file in row blocks or reads the whole plane. Both ways fill in
 * size, header and HDU, but only a whole read brings samples and statistics. The region functions
 * rely on the source's size and row order, so the source must be read first.
 */
#include "count/count_source.h"

#include <filesystem>

#include "core/image_names.h"
#include "image/image_import.h"
#include "platform/directory.h"

namespace {

bool IsFileName(const std::string& argument) {
  // Only the last part of the path is looked at: "runs.d/sun" is not a file name in this sense,
  // "runs/sun.fits" is.
  return std::filesystem::path(argument).filename().string().find('.') != std::string::npos;
}

std::string RegionText(const measure::Region& r) {
  return std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," + std::to_string(r.y2);
}

}  // namespace

Outcome<std::string> LocateImage(const std::string& argument) {
  std::error_code error;
  // The form with an error code does not throw; a path that cannot be examined counts as no
  // directory and goes on to the search.
  if (std::filesystem::is_directory(argument, error)) return Failure{"is a directory, not an image"};
  const std::filesystem::path given(argument);
  // A bare name has an empty parent path, which stands for the current folder.
  const std::string folder = given.has_parent_path() ? given.parent_path().string() : ".";
  const std::string name = given.filename().string();
  std::optional<std::string> found = FindImageFile(folder, name);
  // A name with a dot ends its search here, found or refused, and never reaches the shortened name
  // tried below.
  if (!found && IsFileName(argument)) {
    if (const std::optional<std::string> entry = FindEntryIn(folder, name)) found = FindImageFile(folder, *entry);
    if (!found) return Failure{"no such file"};
  }
  if (!found) {
    const std::string imageName = ImageNameOf(name);
    // Skipped when the shortened name is the name itself, which has been looked for already.
    if (!imageName.empty() && imageName != name) found = FindImageFile(folder, imageName);
  }
  if (!found) return Failure{"no such image (no file of that path, nor NAME.VLS, NAME.PCX or NAME with an image extension)"};
  // The test is on the file found, not on the argument, since the search may have ended at another
  // name.
  const std::string foundName = std::filesystem::path(*found).filename().string();
  if (IsResultFileName(foundName)) return Failure{ResultFileRefusal(foundName)};
  return *found;
}

Outcome<CountSource> ReadCountSource(const std::string& argument, const GreyMapping& mapping, const FitsHduChoice& hdu,
                                     std::vector<std::string>* notes) {
  // Leaves the reading at Whole, so the source has its samples and statistics.
  return ReadLocatedCountSource(LocateImage(argument), mapping, hdu, notes);
}

Outcome<CountSource> ReadLocatedCountSource(Outcome<std::string> path, const GreyMapping& mapping, const FitsHduChoice& hdu,
                                            std::vector<std::string>* notes, SourceReading reading) {
  if (!path) return Failure{path.reason()};
  if (std::string problem = MappingProblem(mapping); !problem.empty()) return Failure{std::move(problem)};
  // A null pointer, whether blocks were not asked for or not to be had, leads to the whole read
  // below.
  std::unique_ptr<SampleRowBlocks> blocks = reading == SourceReading::InBlocks ? OpenImageRowBlocks(*path, hdu) : nullptr;
  std::optional<SamplePlane> read;
  if (!blocks) {
    Outcome<SamplePlane> plane = ReadSourceImage(*path, hdu);
    if (!plane) {
      // The reader names the file by the path it was given; the user knows it by the argument.
      const std::string prefix = *path + ": ";
      // Searching backwards from position 0 can match only at the start, so this asks whether the
      // reason begins with the path.
      const bool named = plane.reason().rfind(prefix, 0) == 0;
      return Failure{named ? plane.reason().substr(prefix.size()) : plane.reason()};
    }
    read = std::move(*plane);
  }
  const SamplePlane& plane = blocks ? blocks->Form() : *read;
  // Only checked cards reach the world coordinates' parser.
  const Outcome<CheckedFitsHeader> header = CheckFitsHeaderCards(plane.header);
  if (!header) return Failure{"damaged FITS header: " + header.reason()};
  // Replaced only once the image is read and its header has passed the check; on a failure the
  // caller's notes stay as they were.
  if (notes != nullptr) *notes = plane.notes;
  CountSource source;
  source.path = std::move(*path);
  source.width = plane.width;
  source.height = plane.height;
  source.rowsFromBottom = plane.rowsFromBottom;
  source.coordinates = SolarCoordinates(*header);
  source.header = plane.header;
  source.hdu = plane.hdu;
  source.hduName = plane.hduName;
  // The moves come last because `plane` may refer into `read`: the fields above must be copied,
  // and the statistics taken, before the samples leave it.
  if (blocks) {
    source.rowBlocks = std::move(blocks);
  } else {
    source.statistics = StatisticsOf(*read);
    source.undefined = source.statistics->undefined;
    source.samples = std::move(read);
  }
  return source;
}

Outcome<measure::Region> RegionInImage(const std::optional<measure::Region>& given, const CountSource& source) {
  const int width = source.width, height = source.height;
  if (!given) return measure::Region{1, 1, width, height};
  // Only the far corner is tested; the near one is expected to be 1-based and not beyond it.
  if (given->x2 > width || given->y2 > height)
    return Failure{"the region " + RegionText(*given) + " reaches beyond the image of " + std::to_string(width) +
                   " x " + std::to_string(height) + " pixels"};
  // Turning the rows round is its own inverse.
  return RegionInSource(*given, source);
}

Outcome<measure::Region> RegionOfArcsec(const Helioprojective& corner1, const Helioprojective& corner2,
                                        const CountSource& source) {
  if (!source.coordinates.HasWorldCoordinates())
    return Failure{"--region-arcsec needs helioprojective world coordinates (HPLN/HPLT), which this image has not"};
  const std::optional<FitsPixelBox> box = source.coordinates.PixelBoxOfArcsec(corner1, corner2);
  if (!box) return Failure{"a corner of --region-arcsec has no pixel position in this image"};
  // Still in the source's numbering, so RegionInImage has yet to turn it for the picture.
  const measure::Region region{box->x1, box->y1, box->x2, box->y2};
  if (box->x1 < 1 || box->y1 < 1 || box->x2 > source.width || box->y2 > source.height)
    return Failure{"--region-arcsec gives the pixels " + RegionText(region) + ", beyond the image of " +
                   std::to_string(source.width) + " x " + std::to_string(source.height) + " pixels"};
  return region;
}

measure::Region RegionInSource(const measure::Region& inImage, const CountSource& source) {
  if (!source.rowsFromBottom) return inImage;
  const int height = source.height;
  // y1 comes from the old y2 so that the rows stay in order: in a height of 100, rows 1..10 become
  // 91..100, and turning those gives 1..10 back.
  return {inImage.x1, height + 1 - inImage.y2, inImage.x2, height + 1 - inImage.y1};
}

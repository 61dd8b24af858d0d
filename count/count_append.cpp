#include "count/count_append.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <system_error>

#include "count/count_source.h"
#include "count/result_file_path.h"
#include "core/result_append.h"

namespace {

ResultRecord RecordOf(const measure::RasterSeries& r) {
  return {std::log(static_cast<double>(r.raster)), std::log(static_cast<double>(r.boxes))};
}

// One spelling for every path of the same file: absolute, with the links and dots of its folders
// resolved as far as they exist.
std::string SameFileKey(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return path;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
  return (error ? absolute.lexically_normal() : canonical).string();
}

}  // namespace

Outcome<std::string> AppendCountRecords(const std::string& resultFile, const measure::SeriesMeasurement& m) {
  std::vector<ResultPair> pairs;
  for (std::size_t k = 1; k < m.rasters.size(); ++k) {
    if (m.rasters[k - 1].boxes == 0 || m.rasters[k].boxes == 0) continue;
    pairs.push_back({RecordOf(m.rasters[k - 1]), RecordOf(m.rasters[k])});
  }
  if (pairs.empty()) return std::string();
  // All of an image's pairs in one append: the file takes them all or, when it cannot, none.
  if (const auto error = AppendResultPairs(resultFile, pairs)) return Failure{error->Report()};
  return resultFile;
}

std::optional<std::string> SharedResultFile(const std::vector<std::string>& images,
                                            const std::vector<Outcome<std::string>>& located) {
  std::map<std::string, const std::string*> firstImageOf;
  for (std::size_t k = 0; k < images.size(); ++k) {
    const std::string& image = images[k];
    const Outcome<std::string>& path = located[k];
    if (!path) continue;
    const std::string resultFile = ResultFilePathFor(image, *path);
    const auto [at, isNew] = firstImageOf.try_emplace(SameFileKey(resultFile), &image);
    if (!isNew) return *at->second + " and " + image + " would both append to " + resultFile;
  }
  return std::nullopt;
}

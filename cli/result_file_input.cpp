#include "cli/result_file_input.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "core/image_names.h"
#include "platform/directory.h"
#include "platform/guarded_open.h"
#include "platform/posix_io.h"

std::string ResultFileOfArgument(const std::string& argument) {
  const std::filesystem::path given(argument);
  const std::string name = given.filename().string();
  if (name.empty() || name.find('.') != std::string::npos) return argument;
  std::string imageName = ImageNameOf(name);
  for (char& c : imageName)
    if ('a' <= c && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const std::filesystem::path folder = given.has_parent_path() ? given.parent_path() : std::filesystem::path(".");
  const std::optional<std::string> entry = FindEntryIn(folder.string(), ResultFileNameOf(imageName));
  return entry ? (given.has_parent_path() ? (folder / *entry).string() : *entry) : argument;
}

Outcome<ResultFileInput> OpenResultFileInput(const std::string& path) {
  const Outcome<OpenedFile> opened = OpenRegularForReading(path);
  if (!opened) return Failure{path + ": " + opened.reason()};
  struct stat status;
  if (::fstat(opened->fd, &status) != 0) {
    const int error = errno;
    ::close(opened->fd);
    return Failure{path + ": " + ErrnoText(error)};
  }
  ResultFileInput input{RecordFile::Adopt(opened->fd, path, kResultRecordBytes), {},
                        static_cast<std::size_t>(status.st_size % kResultRecordBytes)};
  ScanRecordFile(input.file, -1, [&](std::span<const ResultRecord> block) { input.survey.Add(block); });
  if (input.survey.Records() > 0 && !input.survey.HoldsAMeasurement())
    return Failure{path + ": not a result file (no pair of its " + std::to_string(input.survey.Records()) +
                   " records of 12 bytes holds the logarithms of a raster and a count)"};
  return input;
}

std::int64_t ScanSurveyed(ResultFileInput& input, std::int64_t limit, const ResultRecordBlockVisitor& visit) {
  const std::int64_t surveyed = input.survey.Records();
  return ScanRecordFile(input.file, limit < 0 ? surveyed : std::min(limit, surveyed), visit);
}

std::string ImplausibleRecordsText(const ResultFileSurvey& survey) {
  const std::int64_t count = survey.ImplausibleRecords();
  if (count == 0) return {};
  std::string text = count == 1 ? "1 record holds" : std::to_string(count) + " records hold";
  text += " no plausible measurement (ln R the logarithm of a raster 1.." + std::to_string(kMostPlausibleRaster) +
          ", ln N that of a count): ";
  const auto& numbers = survey.FirstImplausible();
  for (std::size_t k = 0; k < numbers.size(); ++k) text += (k == 0 ? "" : ", ") + std::to_string(numbers[k]);
  if (const auto more = count - static_cast<std::int64_t>(numbers.size()); more > 0)
    text += " and " + std::to_string(more) + " more";
  return text;
}

std::string ReadFailureText(const std::string& consoleLines) {
  std::string lines = consoleLines;
  while (!lines.empty() && lines.back() == '\n') lines.pop_back();
  const std::size_t lastBreak = lines.rfind('\n');
  return lastBreak == std::string::npos ? lines : lines.substr(lastBreak + 1);
}

/*
 * Opens a result file, surveys all its whole records once and lets callers scan the surveyed
 * records again. Both passes go through one block reader, which takes a shared lock for the length
 * of the pass and releases it afterwards. The record count found at opening bounds each later
 * scan, so records appended in between are not seen. A failure in a later scan is kept in the
 * input, where the caller has to look for it.
 */
#include "cli/result_file_input.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/image_names.h"
#include "platform/directory.h"
#include "platform/durable_append.h"
#include "platform/guarded_open.h"
#include "platform/posix_io.h"

namespace {

// A block of about 1 MiB of whole records, as the window's scans read them.
constexpr std::int64_t kBlockRecords = (1 << 20) / kResultRecordBytes;

// Reads the first `count` records of the file from its start, under a shared lock so that no
// append lands meanwhile, in blocks handed decoded to `visit`; answers how many were delivered,
// or fails with the reason (a read error, or a file shorter than `count` records). Ends nothing.
Outcome<std::int64_t> ReadRecordBlocks(int fd, std::int64_t count, const ResultRecordBlockVisitor& visit) {
  // Taken even for a count of 0; from here on the function has no early return, so the unlock
  // below is reached after a read error as well.
  if (const int failure = LockWholeFileShared(fd); failure != 0) return Failure{ErrnoText(failure)};
  // Sized for the smaller of one block and the whole request, so a short file does not cost a full
  // block; both buffers are reused for each block.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(count, kBlockRecords)) * kResultRecordBytes);
  std::vector<ResultRecord> records(bytes.size() / kResultRecordBytes);
  std::int64_t done = 0;
  std::optional<Failure> failed;
  while (done < count && !failed) {
    const auto take = static_cast<std::size_t>(std::min(count - done, kBlockRecords));
    std::size_t got = 0;
    // One read may deliver less than asked for, so it is repeated until the block is full;
    // decoding needs whole records.
    while (got < take * kResultRecordBytes) {
      // The position is computed from the records done, not taken from the descriptor's own
      // offset, so each pass starts at the first record. With 12-byte records a block holds 87381
      // of them, and the second starts at byte 1048572.
      const ssize_t read = ::pread(fd, bytes.data() + got, take * kResultRecordBytes - got,
                                   static_cast<off_t>(done * kResultRecordBytes + static_cast<std::int64_t>(got)));
      if (read < 0 && errno == EINTR) continue;
      if (read < 0) failed = Failure{ErrnoText(errno)};
      if (read <= 0) break;
      got += static_cast<std::size_t>(read);
    }
    // A read of 0 bytes is the end of the file, here before the promised count. The visitor gets
    // nothing of the unfinished block, but has already seen the blocks before it.
    if (!failed && got < take * kResultRecordBytes) failed = Failure{"the file ended before its last record was read"};
    if (failed) break;
    DecodeResultRecordsInto(std::span(bytes.data(), take * kResultRecordBytes), records.data());
    visit(std::span<const ResultRecord>(records.data(), take));
    done += static_cast<std::int64_t>(take);
  }
  UnlockWholeFile(fd);
  if (failed) return *failed;
  return done;
}

}  // namespace

std::string ResultFileOfArgument(const std::string& argument) {
  const std::filesystem::path given(argument);
  const std::string name = given.filename().string();
  // A name with a dot is taken literally, and so is a path ending in '/', whose file name is
  // empty.
  if (name.empty() || name.find('.') != std::string::npos) return argument;
  std::string imageName = ImageNameOf(name);
  for (char& c : imageName)
    if ('a' <= c && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const std::filesystem::path folder = given.has_parent_path() ? given.parent_path() : std::filesystem::path(".");
  const std::optional<std::string> entry = FindEntryIn(folder.string(), ResultFileNameOf(imageName));
  // Uses the name found in the folder, and adds no "./" where none was typed. Without a match the
  // argument comes back unchanged, so a later error names what the user wrote.
  return entry ? (given.has_parent_path() ? (folder / *entry).string() : *entry) : argument;
}

Outcome<ResultFileInput> OpenResultFileInput(const std::string& path) {
  const Outcome<OpenedFile> opened = OpenRegularForReading(path);
  if (!opened) return Failure{path + ": " + opened.reason()};
  struct stat status;
  if (::fstat(opened->fd, &status) != 0) {
    // Saved first, because close may overwrite errno.
    const int error = errno;
    ::close(opened->fd);
    return Failure{path + ": " + ErrnoText(error)};
  }
  // The remainder is the torn tail: a file of 100 bytes has 8 whole records and 4 torn bytes.
  ResultFileInput input{RecordFile::Adopt(opened->fd, path, kResultRecordBytes), {},
                        static_cast<std::size_t>(status.st_size % kResultRecordBytes), std::nullopt};
  const Outcome<std::int64_t> surveyed =
      ReadRecordBlocks(opened->fd, static_cast<std::int64_t>(status.st_size / kResultRecordBytes),
                       [&](std::span<const ResultRecord> block) { input.survey.Add(block); });
  if (!surveyed) return Failure{path + ": " + surveyed.reason()};
  // A file without any whole record passes; callers that need one check the count themselves.
  if (input.survey.Records() > 0 && !input.survey.HoldsAMeasurement())
    return Failure{path + ": not a result file (no pair of its " + std::to_string(input.survey.Records()) +
                   " records of 12 bytes holds the logarithms of a raster and a count)"};
  return input;
}

// A negative limit means all surveyed records, and a larger one is cut to their number. After a
// failure each further scan delivers nothing, so the first reason is kept.
std::int64_t ScanSurveyed(ResultFileInput& input, std::int64_t limit, const ResultRecordBlockVisitor& visit) {
  const std::int64_t surveyed = input.survey.Records();
  if (input.failure) return 0;
  std::int64_t delivered = 0;
  const Outcome<std::int64_t> read =
      ReadRecordBlocks(input.file.Descriptor(), limit < 0 ? surveyed : std::min(limit, surveyed),
                       [&](std::span<const ResultRecord> block) {
                         // Counted here because a failed read answers a reason and no number,
                         // while the blocks before it have been delivered.
                         delivered += static_cast<std::int64_t>(block.size());
                         visit(block);
                       });
  if (!read) input.failure = input.file.Name() + ": " + read.reason();
  return delivered;
}

std::string ImplausibleRecordsText(const ResultFileSurvey& survey) {
  const std::int64_t count = survey.ImplausibleRecords();
  if (count == 0) return {};
  std::string text = count == 1 ? "1 record holds" : std::to_string(count) + " records hold";
  text += " no plausible measurement (ln R the logarithm of a raster 1.." + std::to_string(kMostPlausibleRaster) +
          ", ln N that of a count): ";
  const auto& numbers = survey.FirstImplausible();
  for (std::size_t k = 0; k < numbers.size(); ++k) text += (k == 0 ? "" : ", ") + std::to_string(numbers[k]);
  // The survey may keep fewer numbers than it counts: with 12 such records and 10 numbers kept,
  // the text ends in " and 2 more".
  if (const auto more = count - static_cast<std::int64_t>(numbers.size()); more > 0)
    text += " and " + std::to_string(more) + " more";
  return text;
}



#include "core/result_append.h"

#include <cerrno>
#include <vector>

#include <unistd.h>

#include "core/result_file_check.h"
#include "platform/durable_append.h"
#include "platform/guarded_open.h"
#include "platform/posix_io.h"
#include "platform/unnamed_file.h"

namespace {

ResultAppendError Error(ResultAppendError::Step step, int errnoValue, const std::string& path, const std::string& reason) {
  return {step, errnoValue, path + ": " + reason};
}

ResultAppendError ErrorOf(const AppendFailure& failure, const std::string& path) {
  switch (failure.step) {
    case AppendFailure::Step::Refused: return Error(ResultAppendError::Step::Refused, 0, path, kNotAResultFile);
    case AppendFailure::Step::Write:
    case AppendFailure::Step::Sync: {
      ResultAppendError error = Error(ResultAppendError::Step::Write, failure.errnoValue, path, ErrnoText(failure.errnoValue));
      if (!failure.cutBack)
        error.left = failure.step == AppendFailure::Step::Sync ? ResultAppendError::Left::Unsynced : ResultAppendError::Left::Part;
      return error;
    }
    case AppendFailure::Step::Lock:
    case AppendFailure::Step::Size: break;
  }
  return Error(ResultAppendError::Step::Other, failure.errnoValue, path, ErrnoText(failure.errnoValue));
}

std::vector<std::uint8_t> BytesOf(std::span<const ResultPair> pairs) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(pairs.size() * 2 * kResultRecordBytes);
  for (const ResultPair& pair : pairs) {
    const auto encoded = EncodeResultPair(pair.first, pair.second);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  return bytes;
}

// Appends `bytes` to the existing file open on `fd`, a result file, as every append does.
std::optional<ResultAppendError> AppendToOpenFile(int fd, const std::vector<std::uint8_t>& bytes, const std::string& path) {
  const auto failure = AppendRecordsDurably(fd, bytes.data(), bytes.size(), kResultRecordBytes, nullptr, CheckResultFileForAppend);
  ::close(fd);
  if (failure) return ErrorOf(*failure, path);
  return std::nullopt;
}

// Makes the missing result file `path` with `bytes` in it: written and synced without a name,
// then linked into place, so that a failure or a kill on the way leaves no file at all. Answers
// EEXIST in `linked` when another program made the file meanwhile, and an errno of
// UnnamedFilesUnsupported when the file system cannot make such files.
std::optional<ResultAppendError> MakeWith(const std::string& path, const std::vector<std::uint8_t>& bytes, int* linked) {
  *linked = 0;
  const std::size_t slash = path.rfind('/');
  const int fd = OpenUnnamedFile(slash == std::string::npos ? "" : path.substr(0, slash + 1), 0666);
  if (fd < 0) {
    *linked = errno;
    if (UnnamedFilesUnsupported(errno)) return std::nullopt;
    return Error(ResultAppendError::Step::Open, errno, path, ErrnoText(errno));
  }
  int failure = WriteAll(fd, bytes.data(), bytes.size());
  if (failure == 0) failure = SyncFileData(fd);
  if (failure != 0) {
    ::close(fd);
    return Error(ResultAppendError::Step::Write, failure, path, ErrnoText(failure));
  }
  *linked = LinkUnnamedFile(fd, path);
  ::close(fd);
  if (*linked == EEXIST) return std::nullopt;
  if (*linked != 0) return Error(ResultAppendError::Step::Open, *linked, path, ErrnoText(*linked));
  if (const int synced = SyncDirectoryOf(path.c_str()); synced != 0)
    return Error(ResultAppendError::Step::Other, synced, path, ErrnoText(synced));
  return std::nullopt;
}

}  // namespace

std::optional<ResultAppendError> AppendResultPairs(const std::string& path, std::span<const ResultPair> pairs) {
  const std::vector<std::uint8_t> bytes = BytesOf(pairs);
  std::optional<Outcome<OpenedFile>> opened;
  // A few rounds, as the file may be made by another program between the look and the link.
  for (int round = 0; round < 3; ++round) {
    opened = OpenRegularForUpdate(path, IfMissing::Fail);
    if (*opened) return AppendToOpenFile((*opened)->fd, bytes, path);
    if (opened->exitCode() != ENOENT) break;
    int linked = 0;
    if (auto error = MakeWith(path, bytes, &linked)) return error;
    if (linked == 0) return std::nullopt;
    if (linked == EEXIST) continue;  // made meanwhile, or a dangling link of that name
    // No unnamed files here: a new empty file, then the append.
    opened = OpenRegularForUpdate(path, IfMissing::Create);
    if (!*opened) break;
    if ((*opened)->created) {
      if (const int failure = SyncDirectoryOf(path.c_str()); failure != 0) {
        ::close((*opened)->fd);
        return Error(ResultAppendError::Step::Other, failure, path, ErrnoText(failure));
      }
    }
    return AppendToOpenFile((*opened)->fd, bytes, path);
  }
  return Error(ResultAppendError::Step::Open, opened->exitCode(), path, opened->reason());
}

std::optional<ResultAppendError> AppendResultPair(const std::string& path, const ResultRecord& first,
                                                  const ResultRecord& second) {
  const ResultPair pair{first, second};
  return AppendResultPairs(path, {&pair, 1});
}

std::string ResultAppendError::Report() const {
  switch (left) {
    case Left::Nothing: break;
    case Left::Part:
      return "the records could not be appended whole: " + text + "; the part written stays at the file's end, as it could not be removed";
    case Left::Unsynced:
      return "the records are in the file but not known to be on the disk: " + text + " (in the sync); they could not be removed";
  }
  return "the records could not be appended: " + text;
}

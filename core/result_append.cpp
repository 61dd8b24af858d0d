#include "core/result_append.h"

#include <vector>

#include <unistd.h>

#include "core/result_file_check.h"
#include "platform/durable_append.h"
#include "platform/guarded_open.h"
#include "platform/posix_io.h"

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

}  // namespace

std::optional<ResultAppendError> AppendResultPairs(const std::string& path, std::span<const ResultPair> pairs) {
  const GuardedOpenResult opened = OpenRegularForUpdate(path);
  if (opened.fd < 0) return Error(ResultAppendError::Step::Open, opened.errnoValue, path, opened.reason);
  std::optional<ResultAppendError> error;
  if (opened.created) {
    if (const int failure = SyncDirectoryOf(path.c_str()); failure != 0)
      error = Error(ResultAppendError::Step::Other, failure, path, ErrnoText(failure));
  }
  if (!error) {
    const std::vector<std::uint8_t> bytes = BytesOf(pairs);
    if (const auto failure = AppendRecordsDurably(opened.fd, bytes.data(), bytes.size(), kResultRecordBytes, nullptr,
                                                  CheckResultFileForAppend))
      error = ErrorOf(*failure, path);
  }
  ::close(opened.fd);
  return error;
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

/*
 * Opens or creates the file, syncs its folder if it was created, and hands both records to
 * AppendRecordsDurably as one 24-byte buffer. The first step to fail decides the ResultAppendError
 * and the later ones are skipped. Report words that error by what stayed in the file.
 */
#include "core/result_append.h"

#include <unistd.h>

#include "platform/durable_append.h"
#include "platform/guarded_open.h"
#include "platform/posix_io.h"

namespace {

ResultAppendError Error(ResultAppendError::Step step, int errnoValue, const std::string& path, const std::string& reason) {
  return {step, errnoValue, path + ": " + reason};
}

ResultAppendError::Step StepOf(AppendFailure::Step step) {
  return step == AppendFailure::Step::Write || step == AppendFailure::Step::Sync ? ResultAppendError::Step::Write
                                                                                 : ResultAppendError::Step::Other;
}

}  // namespace

std::optional<ResultAppendError> AppendResultPair(const std::string& path, const ResultRecord& first,
                                                  const ResultRecord& second) {
  const GuardedOpenResult opened = OpenRegularForUpdate(path);
  if (opened.fd < 0) return Error(ResultAppendError::Step::Open, opened.errnoValue, path, opened.reason);
  std::optional<ResultAppendError> error;
  if (opened.created) {
    // The new directory entry is synced before any record is written; if that fails, the append is
    // skipped and no record goes into the file.
    if (const int failure = SyncDirectoryOf(path.c_str()); failure != 0)
      error = Error(ResultAppendError::Step::Other, failure, path, ErrnoText(failure));
  }
  if (!error) {
    const auto pair = EncodeResultPair(first, second);
    // The record size goes along with the pair's 24 bytes, as the append has to know where whole
    // records end.
    if (const auto failure = AppendRecordsDurably(opened.fd, pair.data(), pair.size(), kResultRecordBytes)) {
      error = Error(StepOf(failure->step), failure->errnoValue, path, ErrnoText(failure->errnoValue));
      // The sync comes after the write, so a failure there means the whole pair is in the file; a
      // failure at an earlier step leaves at most a part.
      if (!failure->cutBack)
        error->left = failure->step == AppendFailure::Step::Sync ? ResultAppendError::Left::Unsynced : ResultAppendError::Left::Part;
    }
  }
  ::close(opened.fd);
  return error;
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

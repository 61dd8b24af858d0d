#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Writes a new version of a file beside it and puts it in place only when it is complete, so
// a failed write never leaves a truncated or emptied file behind. Failures end the program
// with their run-time error number, after the temporary file has been removed; so does a
// signal that asks the program to end (ending_signals.h) while the file is being written.
//
// The file replaced is the one the name stands for: the name itself, or the file that the
// user's own symbolic links lead to (the links stay as they are). A link of another user is
// refused with error 13 (guarded_open.h). The new file keeps the old one's permissions, and its
// owner and group where the user may give them; a new name gets the usual permissions of a new
// file. The new file is a new entry: other hard links of the old file keep the old contents.
// Why a replacement failed. The file it was to replace is then as it was, and the temporary
// file is gone.
struct ReplaceFailure {
  int code = 0;            // the run-time error number: the step's errno, or 101 for the data
  std::string reason;      // the system's words, or kStrangersLinkReason (guarded_open.h)
  bool signalled = false;  // an ending signal arrived while it ran (the reason is then empty)
};

// The replacement itself, which ends nothing: each step answers its failure, for writers that
// report a failure themselves (the PNG pictures of the command line). A step after a failure
// is not allowed. ReplacingFile below is the same with the program's ending road.
class FileReplacement {
 public:
  FileReplacement() = default;
  // Removes the temporary file when Commit() has not succeeded.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Resolves the user's own links and creates the temporary file, as ReplacingFile's
  // constructor describes.
  std::optional<ReplaceFailure> Begin(const std::string& name);
  std::optional<ReplaceFailure> Write(const void* data, std::size_t size);
  // Syncs and closes the temporary file and renames it over the file it replaces.
  std::optional<ReplaceFailure> Commit();

 private:
  void Discard();
  std::optional<ReplaceFailure> Close();
  ReplaceFailure DiscardFor(int code, int errnoValue);
  std::optional<ReplaceFailure> DiscardIfSignalled();

  std::string target_;  // the file replaced, after the user's own links
  std::string temporaryName_;  // empty while the new file has no name
  int fd_ = -1;
};

class ReplacingFile {
 public:
  // Creates the new file in the folder of the file it replaces: without a name (O_TMPFILE)
  // where the file system allows, so that a killed save leaves nothing, and linked into place
  // at the commit (through a temporary name ".NAME.korva-XXXXXX" over an existing file);
  // elsewhere as the temporary file of that name. An existing file that may not be written is
  // refused at once, with the errno of that test. Temporary files of this kind (of any name with
  // the same extension) that belong to the user and that no save holds (a save holds its
  // temporary file's lock until the rename) are what a killed save left behind: they are
  // removed from the folder.
  explicit ReplacingFile(const std::string& name);
  // Removes the temporary file when Commit() has not run.
  ~ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  void Write(const void* data, std::size_t size);
  // Syncs and closes the temporary file and renames it over the file it replaces.
  void Commit();

 private:
  // Ends the program for the failure: with 128 + N for signal N, else with its run-time error.
  [[noreturn]] void Fail(const ReplaceFailure& failure) const;

  std::string name_;  // as the user gave it, for the reports
  FileReplacement replacement_;
};

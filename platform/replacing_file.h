#pragma once

#include <cstddef>
#include <string>

// Writes a new version of a file beside it and puts it in place only when it is complete, so
// a failed write never leaves a truncated or emptied file behind. Failures end the program
// with their run-time error number, after the temporary file has been removed.
class ReplacingFile {
 public:
  // Creates a temporary file in the current directory for the file `name`. An existing file
  // that may not be written is refused at once, with the errno of that test.
  explicit ReplacingFile(const std::string& name);
  // Removes the temporary file when Commit() has not run.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  void Write(const void* data, std::size_t size);
  // Closes the temporary file and renames it over `name`.
  void Commit();

 private:
  void Discard();

  std::string name_;
  std::string temporaryName_;
  int fd_ = -1;
};

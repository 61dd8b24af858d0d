#pragma once

#include <string>
#include <vector>

// Runs the real program binary as a process, for tests of its command-line commands.
struct BinaryRun {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs `korvalumetrika ARGUMENTS...` in `directory`, standard input empty.
BinaryRun RunBinary(const std::string& directory, const std::vector<std::string>& arguments);

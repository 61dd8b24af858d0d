#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/temporary_directory.h"

// Runs the real program binary as a process, for tests of its command-line commands. Defined
// here, in the header, as it reports through GoogleTest and needs the binary's path that only
// the tests are given.

struct BinaryRun {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs `korvalumetrika ARGUMENTS...` in `directory`, standard input empty.
inline BinaryRun RunBinary(const std::string& directory, const std::vector<std::string>& arguments) {
  const ScratchFolder folder("korva-run");
  const std::filesystem::path captures = folder.Path();
  std::string command = "cd " + ShellQuoted(directory) + " && exec " + ShellQuoted(KORVA_BINARY);
  for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
  command += " </dev/null >" + ShellQuoted((captures / "out").string()) + " 2>" + ShellQuoted((captures / "err").string());
  const int status = std::system(command.c_str());
  BinaryRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  EXPECT_TRUE(WIFEXITED(status)) << "the program did not end by itself: " << command;
  run.out = ReadWholeFile((captures / "out").string()).value_or("");
  run.err = ReadWholeFile((captures / "err").string()).value_or("");
  return run;
}

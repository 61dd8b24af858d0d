/*
 * Runs the program binary through the shell in a given directory and returns its exit code and
 * what it wrote. Both output streams go to files in a directory named after this process, which
 * are read back after the command ends and then removed.
 */
#include "tests/support/binary_run.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  // A quote cannot be escaped within single quotes, so the string is closed, an escaped quote
  // added and the string reopened.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

BinaryRun RunBinary(const std::string& directory, const std::vector<std::string>& arguments) {
  const std::filesystem::path captures =
      std::filesystem::temp_directory_path() / ("korva_run_" + std::to_string(::getpid()));
  std::filesystem::create_directories(captures);
  // With exec the program replaces the shell, so WIFEXITED below sees a death by signal directly.
  std::string command = "cd " + ShellQuoted(directory) + " && exec " + ShellQuoted(KORVA_BINARY);
  for (const std::string& argument : arguments) command += " " + ShellQuoted(argument);
  command += " </dev/null >" + ShellQuoted((captures / "out").string()) + " 2>" + ShellQuoted((captures / "err").string());
  const int status = std::system(command.c_str());
  BinaryRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  EXPECT_TRUE(WIFEXITED(status)) << "the program did not end by itself: " << command;
  run.out = FileText(captures / "out");
  run.err = FileText(captures / "err");
  std::filesystem::remove_all(captures);
  return run;
}

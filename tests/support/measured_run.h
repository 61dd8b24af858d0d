#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/temporary_directory.h"

extern char** environ;

// Runs the real program binary as a process, as binary_run.h does, and also answers what the
// run cost: the most memory it held at once and its processor time, which unlike the time on
// the clock does not grow when the machine is busy. GNU time measures them, as a process that
// starts the program by fork: the kernel counts in a process's peak the memory of the process
// it was started from when that shares its memory (vfork, posix_spawn), and the test process
// holds hundreds of megabytes under the sanitizers.
struct MeasuredRun {
  int exitCode = -1;
  std::string out, err;
  long peakKilobytes = 0;
  double processorSeconds = 0;
};

inline constexpr const char* kGnuTime = "/usr/bin/time";
inline bool HaveGnuTime() { return ::access(kGnuTime, X_OK) == 0; }

// Runs `korvalumetrika ARGUMENTS...` in `directory`, standard input empty, under GNU time.
inline MeasuredRun RunMeasured(const std::string& directory, const std::vector<std::string>& arguments) {
  const ScratchFolder folder("korva-measured");
  const std::string out = folder.Path() + "/out", err = folder.Path() + "/err", cost = folder.Path() + "/cost";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> words{kGnuTime, "-f", "%M %U %S", "-o", cost, KORVA_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  MeasuredRun run;
  const int spawned = posix_spawn(&child, kGnuTime, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0) << "cannot start " << kGnuTime;
  if (spawned != 0) return run;
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  EXPECT_TRUE(WIFEXITED(status)) << "the program did not end by itself";
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadWholeFile(out).value_or("");
  run.err = ReadWholeFile(err).value_or("");
  // GNU time writes a line of its own before the figures when the program ends with a code.
  std::istringstream figures(ReadWholeFile(cost).value_or(""));
  std::string line, last;
  while (std::getline(figures, line))
    if (!line.empty()) last = line;
  double user = 0, system = 0;
  std::istringstream(last) >> run.peakKilobytes >> user >> system;
  run.processorSeconds = user + system;
  return run;
}

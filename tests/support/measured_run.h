#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/temporary_directory.h"

extern char** environ;

// Runs the real program binary as a process, as binary_run.h does, and also answers what the
// run cost: the most memory it held at once (its own and its children's) and its processor
// time, which unlike the time on the clock does not grow when the machine is busy.
struct MeasuredRun {
  int exitCode = -1;
  std::string out, err;
  long peakKilobytes = 0;
  double processorSeconds = 0;
};

// Runs `korvalumetrika ARGUMENTS...` in `directory`, standard input empty.
inline MeasuredRun RunMeasured(const std::string& directory, const std::vector<std::string>& arguments) {
  const ScratchFolder folder("korva-measured");
  const std::string out = folder.Path() + "/out", err = folder.Path() + "/err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv{const_cast<char*>(KORVA_BINARY)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  MeasuredRun run;
  const int spawned = posix_spawn(&child, KORVA_BINARY, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0) << "cannot start " << KORVA_BINARY;
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0) {
  }
  EXPECT_TRUE(WIFEXITED(status)) << "the program did not end by itself";
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadWholeFile(out).value_or("");
  run.err = ReadWholeFile(err).value_or("");
  run.peakKilobytes = usage.ru_maxrss;
  run.processorSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  return run;
}

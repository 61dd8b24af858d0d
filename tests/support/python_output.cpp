/*
 * Runs a fixed Python interpreter through the shell and judges it by its exit code.
 */
#include "tests/support/python_output.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* kPython = "/usr/bin/python3";

}  // namespace

bool PythonHasModules(const std::string& modules) {
  // All modules go into one import statement, so a single missing one makes the command fail.
  const std::string command = std::string(kPython) + " -c 'import " + modules + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

std::optional<std::string> PythonOutput(const std::string& script, const std::string& arguments) {
  const std::string command = std::string(kPython) + " '" + script + "' " + arguments;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  // Output is read to its end before pclose waits, so the script cannot block on a full pipe.
  const int status = pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

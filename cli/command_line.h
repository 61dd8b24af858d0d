#pragma once

#include <string>
#include <string_view>
#include <vector>

// The command-line commands of the one binary: `korvalumetrika NAME ARGUMENTS...`. Without a
// command name the binary is the window program. A command gets its own arguments (neither the
// program's nor its own name) and returns the exit code: 0 done, 1 an input failed, 2 bad usage.
struct CommandLineCommand {
  std::string_view name;
  int (*run)(const std::vector<std::string>& arguments);
  std::string_view summary;  // one line for the program's --help
};

const std::vector<CommandLineCommand>& CommandLineCommands();

// The command called `name`, or nullptr.
const CommandLineCommand* FindCommandLineCommand(std::string_view name);

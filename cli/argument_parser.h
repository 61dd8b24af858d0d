#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outcome.h"

// The arguments of a command-line command, read against a table of its options. An option is
// `--name VALUE` or `--name=VALUE` (or a bare `--name` when it takes no value); every other
// argument is a positional one, and after `--` all are. Errors name the argument at fault.

struct OptionRule {
  std::string_view name;  // with its dashes: "--window", "-o"
  bool takesValue = false;
  // Takes the option's value (empty for an option without one); fails with what is wrong with it.
  std::function<Outcome<void>(const std::string& value)> apply;
};

enum class ParseOutcome { Run, Help, BadUsage };

struct ParsedArguments {
  ParseOutcome outcome = ParseOutcome::Run;
  std::vector<std::string> positionals;
  // For BadUsage: one line naming the argument and what is wrong with it.
  std::string error;
};

// `--help` anywhere before `--` asks for the help text, whatever else is given.
ParsedArguments ParseArguments(const std::vector<std::string>& arguments, std::span<const OptionRule> rules);

// Writes the usage error of `command` ("korvalumetrika count: ...", and where to find the help)
// to standard error and returns the exit code of bad usage, 2.
int ReportBadUsage(std::string_view command, const std::string& error);

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitBadUsage = 2;

/*
 * Sorts a command's arguments into positionals and options, and prints usage errors.
 * ParseArguments first looks for a request for help, then walks the arguments from left to right
 * and hands each option's value to its rule's apply, which stores it wherever the caller's closure
 * points. The first error ends the walk, so the rules applied before it have already had their
 * effect.
 */
#include "cli/argument_parser.h"

#include <algorithm>
#include <iostream>

namespace {

const OptionRule* FindRule(std::span<const OptionRule> rules, std::string_view name) {
  const auto rule = std::find_if(rules.begin(), rules.end(), [&](const OptionRule& r) { return r.name == name; });
  return rule == rules.end() ? nullptr : &*rule;
}

// A lone "-" is a positional argument, while "-5" is taken for an option.
bool LooksLikeOption(const std::string& argument) { return argument.size() > 1 && argument.front() == '-'; }

}  // namespace

ParsedArguments ParseArguments(const std::vector<std::string>& arguments, std::span<const OptionRule> rules) {
  ParsedArguments parsed;
  const auto end = std::find(arguments.begin(), arguments.end(), "--");
  if (std::find(arguments.begin(), end, "--help") != end) {
    parsed.outcome = ParseOutcome::Help;
    return parsed;
  }
  const auto fail = [&](std::string error) {
    parsed.outcome = ParseOutcome::BadUsage;
    parsed.error = std::move(error);
    return parsed;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") {
      parsed.positionals.insert(parsed.positionals.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                arguments.end());
      break;
    }
    if (!LooksLikeOption(argument)) {
      parsed.positionals.push_back(argument);
      continue;
    }
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const OptionRule* rule = FindRule(rules, name);
    if (!rule) return fail("unknown option " + name);
    std::string value;
    if (equals != std::string::npos) {
      if (!rule->takesValue) return fail(name + " takes no value");
      value = argument.substr(equals + 1);
    } else if (rule->takesValue) {
      if (i + 1 == arguments.size()) return fail(name + " needs a value");
      // The value is taken whatever it looks like, so `--q -5..5` works although its value starts
      // with a dash.
      value = arguments[++i];
    }
    // A refused value reads "--window 9,5: " and then the rule's reason.
    if (const Outcome<void> applied = rule->apply(value); !applied)
      return fail((value.empty() ? name : name + " " + value) + ": " + applied.reason());
  }
  return parsed;
}

int ReportBadUsage(std::string_view command, const std::string& error) {
  std::cerr << "korvalumetrika " << command << ": " << error << "\n"
            << "Try 'korvalumetrika " << command << " --help'.\n";
  return kExitBadUsage;
}

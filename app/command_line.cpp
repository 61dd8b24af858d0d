#include "app/command_line.h"

const std::vector<CommandLineCommand>& CommandLineCommands() {
  static const std::vector<CommandLineCommand> commands = {
  };
  return commands;
}

const CommandLineCommand* FindCommandLineCommand(std::string_view name) {
  for (const CommandLineCommand& command : CommandLineCommands())
    if (command.name == name) return &command;
  return nullptr;
}

#include "app/command_line.h"

#include "app/count_command.h"

const std::vector<CommandLineCommand>& CommandLineCommands() {
  static const std::vector<CommandLineCommand> commands = {
      {"count", RunCountCommand, "counts the boxes of images over a series of rasters and fits D"},
  };
  return commands;
}

const CommandLineCommand* FindCommandLineCommand(std::string_view name) {
  for (const CommandLineCommand& command : CommandLineCommands())
    if (command.name == name) return &command;
  return nullptr;
}

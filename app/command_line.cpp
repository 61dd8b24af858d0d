/*
 * Holds the table of command-line commands and looks them up by name.
 */
#include "app/command_line.h"

#include "app/count_command.h"
#include "app/dat_command.h"
#include "app/import_command.h"
#include "app/plot_command.h"

const std::vector<CommandLineCommand>& CommandLineCommands() {
  // Built on the first call and kept until the process exits, so pointers into it stay valid.
  static const std::vector<CommandLineCommand> commands = {
      {"import", RunImportCommand, "import SOURCE [--name NAME] [options]  an image file into NAME.VLS"},
      {"count", RunCountCommand, "count IMAGE... [options]  boxes over a series of rasters, D and its spread"},
      {"dat", RunDatCommand, "dat FILE.DAT [--format text|csv|json]  the records of a result file"},
      {"plot", RunPlotCommand, "plot FILE.DAT -o FILE.png  the graph of a result file as a picture"},
  };
  return commands;
}

const CommandLineCommand* FindCommandLineCommand(std::string_view name) {
  // The match is exact and case-sensitive: "Count" does not find "count", and the caller gets
  // null.
  for (const CommandLineCommand& command : CommandLineCommands())
    if (command.name == name) return &command;
  return nullptr;
}

/*
 * Maps a command's name to its entry in one fixed table, which also holds the function to run and
 * the help line.
 */
#include "cli/command_line.h"

#include "cli/count_command.h"
#include "cli/dat_command.h"
#include "cli/import_command.h"
#include "cli/plot_command.h"

// Built on the first call and kept until the program ends, so the pointers FindCommandLineCommand
// gives out stay valid.
const std::vector<CommandLineCommand>& CommandLineCommands() {
  static const std::vector<CommandLineCommand> commands = {
      {"import", RunImportCommand, "import SOURCE [--name NAME] [options]  an image file into NAME.VLS"},
      {"count", RunCountCommand, "count IMAGE... [options]  boxes over a series of rasters, D and its spread"},
      {"dat", RunDatCommand, "dat FILE.DAT [--format text|csv|json]  the records of a result file"},
      {"plot", RunPlotCommand, "plot FILE.DAT -o FILE.png  the graph of a result file as a picture; of a SERIES.csv, D over time"},
  };
  return commands;
}

const CommandLineCommand* FindCommandLineCommand(std::string_view name) {
  for (const CommandLineCommand& command : CommandLineCommands())
    if (command.name == name) return &command;
  return nullptr;
}

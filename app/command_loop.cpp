#include "app/command_loop.h"

#include <array>

#include "analysis/graph.h"
#include "analysis/listing.h"
#include "analysis/measure.h"
#include "core/app_state.h"
#include "app/catalogue.h"
#include "app/select_image.h"
#include "image/test_image.h"
#include "platform/keyboard.h"
#include "platform/program_end.h"
#include "screen/cursor.h"
#include "screen/graphics.h"
#include "screen/image_view.h"
#include "screen/message_lines.h"

namespace {

struct Command {
  std::uint8_t key;
  void (*run)();
};

const std::array<Command, 15> kCommands = {{
    {'F', FilterCommand},
    {'J', BrightnessCutCommand},
    {'L', ShowListing},
    {'S', ShowCatalogue},
    {'G', ShowGraph},
    {'N', SelectImage},
    {'R', SetRasters},
    {'O', RegionCommand},
    {'V', MeasureDimension},
    {'Z', [] { DrawGrid(App().raster1); }},
    {'A', [] { DrawGrid(App().raster2); }},
    {'P', DrawImage},
    {'T', MakeTestImage},
    {'Q', Quit},
    {keys::kEsc, Quit},
}};

// Commands that need no selected image.
bool RunsWithoutImage(std::uint8_t key) {
  return key == 'N' || key == 'Q' || key == 'S' || key == 'T' || key == keys::kEsc;
}

void RunCommandKey(std::uint8_t key) {
  if (!App().resultFileOpen && !RunsWithoutImage(key)) return ShowMessage("Nedefinovany subor", 500);
  for (const Command& command : kCommands) {
    if (command.key != key) continue;
    command.run();
    return;
  }
  ShowMessage("Neznamy prikaz", 500);
}

bool waitingForCommand = false;

// Reads the key of the next command. WaitingForCommand answers true during the wait and false
// again once it is over, also when the program ends in it.
WholeKey ReadCommandKey() {
  struct WaitMark {
    WaitMark() { waitingForCommand = true; }
    ~WaitMark() { waitingForCommand = false; }
  } mark;
  return ReadWholeKey();
}

}  // namespace

bool WaitingForCommand() { return waitingForCommand; }

void CommandLoop() {
  for (;;) {
    const WholeKey key = ReadCommandKey();
    if (key.extended) continue;  // extended keys are no commands
    RunCommandKey(UpperCase(key.code));
  }
}

void Quit() {
  gfx::ClearDevice();
  EndProgram();
}

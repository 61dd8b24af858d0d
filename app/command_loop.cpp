#include "app/command_loop.h"

#include <array>

#include "analysis/graph.h"
#include "analysis/histogram.h"
#include "analysis/listing.h"
#include "analysis/measure.h"
#include "analysis/take_back.h"
#include "core/app_state.h"
#include "app/catalogue.h"
#include "app/select_image.h"
#include "image/test_image.h"
#include "platform/keyboard.h"
#include "platform/program_end.h"
#include "screen/cursor.h"
#include "screen/full_resolution.h"
#include "screen/graphics.h"
#include "screen/highlight.h"
#include "screen/image_view.h"
#include "screen/key_overlay.h"
#include "screen/message_lines.h"

namespace {

struct Command {
  std::uint8_t key;
  void (*run)();
};

// The old program's commands, then the keys that came after it.
const std::array<Command, 20> kCommands = {{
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
    {'H', HistogramCommand},
    {'W', HighlightCommand},
    {'X', FullResolutionCommand},
    {'U', TakeBackMeasurement},
    {'?', ShowKeyOverlay},
}};

// F1 is the key list's second key; it stands for '?'.
constexpr std::uint8_t kKeyListKey = '?';

// Commands that need no selected image.
bool RunsWithoutImage(std::uint8_t key) {
  return key == 'N' || key == 'Q' || key == 'S' || key == 'T' || key == keys::kEsc;
}

void RunCommandKey(std::uint8_t key) {
  if (!App().resultFileOpen && !RunsWithoutImage(key)) return ShowMessage("Nedefinovany subor", kMessageMs);
  for (const Command& command : kCommands) {
    if (command.key != key) continue;
    command.run();
    ShowHighlightStatus();  // back on the status line, which the command may have cleared
    return;
  }
  ShowMessage("Neznamy prikaz", kMessageMs);
  ShowHighlightStatus();  // the message line's clearing takes the status text's top row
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
    if (!key.extended) {
      RunCommandKey(UpperCase(key.code));
    } else if (key.code == keys::kF1 && App().resultFileOpen) {
      RunCommandKey(kKeyListKey);
    }
    // Other extended keys are no commands; F1 too before an image is selected, as it always was.
  }
}

void Quit() {
  gfx::ClearDevice();
  EndProgram();
}

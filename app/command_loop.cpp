#include "app/command_loop.h"

#include <array>

#include "app/app_state.h"
#include "image/test_image.h"
#include "platform/keyboard.h"
#include "screen/cursor.h"
#include "platform/program_end.h"
#include "screen/graphics.h"
#include "screen/message_lines.h"

namespace {

struct Command {
  std::uint8_t key;
  void (*run)();
};

// Every command key; a row without a procedure is a command that is not built yet.
const std::array<Command, 15> kCommands = {{
    {'F', nullptr},
    {'J', BrightnessCutCommand},
    {'L', nullptr},
    {'S', nullptr},
    {'G', nullptr},
    {'N', nullptr},
    {'R', nullptr},
    {'O', RegionCommand},
    {'V', nullptr},
    {'Z', nullptr},
    {'A', nullptr},
    {'P', nullptr},
    {'T', MakeTestImage},
    {'Q', Quit},
    {keys::kEsc, Quit},
}};

// Commands that need no selected image.
bool RunsWithoutImage(std::uint8_t key) {
  return key == 'N' || key == 'Q' || key == 'S' || key == 'T' || key == keys::kEsc;
}

std::uint8_t UpperCase(std::uint8_t key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

void RunCommandKey(std::uint8_t key) {
  if (!App().resultFileOpen && !RunsWithoutImage(key)) return ShowMessage("Nedefinovany subor", 500);
  for (const Command& command : kCommands) {
    if (command.key != key) continue;
    if (command.run != nullptr) command.run();
    return;
  }
  ShowMessage("Neznamy prikaz", 500);
}

}  // namespace

void CommandLoop() {
  for (;;) {
    const std::uint8_t key = ReadKey();
    if (key == keys::kExtended) {
      ReadKey();  // extended keys are no commands: both codes are dropped
      continue;
    }
    RunCommandKey(UpperCase(key));
  }
}

void Quit() {
  gfx::ClearDevice();
  EndProgram();
}

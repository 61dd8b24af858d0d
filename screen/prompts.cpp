#include "screen/prompts.h"

#include <algorithm>
#include <cstdint>

#include "core/app_state.h"
#include "platform/keyboard.h"
#include "screen/graphics.h"
#include "screen/layout.h"
#include "screen/message_lines.h"

namespace {

constexpr std::size_t kMaxTypedChars = 255;
constexpr int kCellWidth = 8;
constexpr int kTextEchoOffset = 120;
constexpr int kNumberEchoOffset = 170;
constexpr int kPromptColour = 12;
constexpr int kNumberEchoColour = 15;
// Anything above the largest 16-bit value is as good as infinite for the range check.
constexpr std::int64_t kLargestNumber = 32767;

// The text typed so far and where its echo stands. The text may hold 255 characters, but only
// the characters whose erase rectangle ends by the right end of the prompt line (x = 530) are
// echoed: further right lies the legend, which nothing would clear or redraw again.
struct Entry {
  int echoX;
  int echoY;
  std::string text;

  std::size_t ShownChars() const {
    return static_cast<std::size_t>(std::max(0, (kPromptLine.x2 - echoX) / kCellWidth));
  }

  // A character typed when the text is full is dropped; the echo is written again all the same.
  void Append(char c) {
    if (text.size() < kMaxTypedChars) text.push_back(c);
    gfx::OutTextXY(echoX, echoY, std::string_view(text).substr(0, ShownChars()));
  }

  // Clears the cell of the last character with the current fill and drops the character;
  // nothing happens when nothing is typed.
  void EraseLast() {
    if (text.empty()) return;
    const int n = static_cast<int>(text.size());
    if (text.size() <= ShownChars())
      gfx::Bar(echoX + kCellWidth * (n - 1), echoY, echoX + kCellWidth * n, echoY + 7);
    text.pop_back();
  }
};

// Clears (x, y - 3)-(x + 450, y + 9) with the empty fill, which stays current for erasing.
void ClearStartArea(int x, int y) {
  gfx::SetFillPattern(gfx::kEmptyFill, 0);
  gfx::Bar(x, y - 3, x + 450, y + 9);
}

// Reports a typed character that the text prompt cannot take, keeping the colour the echo is
// in. Keys typed blind while the message shows are dropped, so that a name typed on after a
// refused letter ("sun" with an accented u) does not go through as another name ("SN").
void RefuseCharacter() {
  const int colour = gfx::GetColor();
  ShowMessage("Nekorektny znak", kMessageMs);
  FlushKeyboard();
  gfx::SetColor(colour);
}

bool IsDigit(std::uint8_t key) { return key >= '0' && key <= '9'; }

// The value of a string of digits, saturated just above the largest 16-bit value so that a
// number of any length compares as what it is.
std::int64_t NumberValue(const std::string& digits) {
  std::int64_t value = 0;
  for (char d : digits) value = std::min(value * 10 + (d - '0'), kLargestNumber + 1);
  return value;
}

}  // namespace

std::string PromptText(int x, int y, std::string_view prompt) {
  ClearStartArea(x, y);
  gfx::OutTextXY(x, y, prompt);
  Entry entry{x + kTextEchoOffset, y, {}};
  for (;;) {
    const WholeKey key = ReadWholeKey();
    if (key.Is(keys::kEnter)) break;
    if (key.extended) {
      if (key.code == keys::kDelete) entry.EraseLast();
      else if (key.code == keys::kCharacterOutsideAscii) RefuseCharacter();
    } else if (key.code == keys::kBackspace) {
      entry.EraseLast();
    } else {
      entry.Append(static_cast<char>(UpperCase(key.code)));
    }
  }
  ClearPromptLine();
  return entry.text;
}

// A too-large number is returned as 32767; callers use only accepted numbers.
int PromptNumber(int x, int y, int min, int max, std::string_view prompt) {
  ClearStartArea(x, y);
  gfx::SetColor(kPromptColour);
  gfx::OutTextXY(x, y, prompt);
  gfx::SetColor(kNumberEchoColour);
  Entry entry{x + kNumberEchoOffset, y, {}};
  for (;;) {
    const WholeKey key = ReadWholeKey();
    if (key.extended) {
      if (key.code == keys::kDelete) {
        entry.EraseLast();
      } else {
        ShowMessage("Nekorektny znak", kMessageMs);
      }
    } else if (key.code == keys::kBackspace) {
      entry.EraseLast();
    } else if (IsDigit(key.code)) {
      entry.Append(static_cast<char>(key.code));
    } else {
      break;  // Enter, and any other key, ends the entry; the key is not passed on
    }
  }
  const std::int64_t number = NumberValue(entry.text);
  App().InputAccepted = number >= min && number <= max;
  if (!App().InputAccepted) ShowMessage(" Hodnota je mimo rozsah ", kMessageMs);
  ClearPromptLine();
  return static_cast<int>(std::min(number, kLargestNumber));
}

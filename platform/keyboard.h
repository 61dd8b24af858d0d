#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

// The key queue. Keys are bytes in the old form: an ordinary key is its character code; an
// extended key is 0 followed by its scan code, and both bytes enter the queue together.
namespace keys {

inline constexpr std::uint8_t kExtended = 0;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEsc = 27;

// Scan codes that follow kExtended.
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPageUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPageDown = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDelete = 83;

// A typed character outside ASCII, which no prompt can take, arrives as an extended key with
// this scan code, one that no key of the keyboard has: prompts refuse it with a message, and
// every other reader ignores it as it ignores any extended key it has no use for.
inline constexpr std::uint8_t kCharacterOutsideAscii = 255;

// A left click in the window, while clicks are accepted (AcceptClicks), arrives as an extended
// key with this scan code, which no key has either; TakeClick tells where it was.
inline constexpr std::uint8_t kClick = 254;

}  // namespace keys

// Takes one byte from the key queue, presenting the screen and waiting while it is empty.
std::uint8_t ReadKey();

// One key with all its bytes: an ordinary key's character code, or the scan code that follows
// the 0 of an extended key.
struct WholeKey {
  bool extended = false;
  std::uint8_t code = 0;

  // True for the ordinary key with this code, never for an extended key.
  bool Is(std::uint8_t ordinaryCode) const { return !extended && code == ordinaryCode; }
};

// Reads one key as ReadKey reads bytes: both bytes of an extended key, so that its scan code is
// never taken for a key of its own.
WholeKey ReadWholeKey();

// The key with an ASCII lower-case letter turned into its capital; other keys as they are.
std::uint8_t UpperCase(std::uint8_t key);

// True when a key byte is waiting; pumps pending input first and consumes nothing.
bool KeyPressed();

// Presents the screen and waits until a key byte is waiting, without consuming it.
void WaitForKeyPress();

// Reads and drops every key already waiting; never blocks.
void FlushKeyboard();

// Used by the backends: appends bytes to the queue.
void PushKeyBytes(std::initializer_list<std::uint8_t> bytes);

// A place on the 640 x 480 screen, in its pixels.
struct ScreenPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// Only a loop that has a use for the mouse turns clicks on, so that no click ever reaches a
// reader that does not expect one. Turning them off drops the clicks still waiting.
void AcceptClicks(bool accept);

// Used by the backends: a left click at that place of the screen. Dropped unless clicks are
// accepted; otherwise keys::kClick enters the key queue and the place is kept for TakeClick.
void PushClick(ScreenPoint at);

// Where the click was whose keys::kClick was read last; nothing when no click is waiting (the
// scan code came from elsewhere, a key script's byte say).
std::optional<ScreenPoint> TakeClick();

// Empties the queue and forgets clicks; used when a run starts.
void ResetKeyQueue();

// Number of bytes waiting in the queue.
int QueuedKeyCount();

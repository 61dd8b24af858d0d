#pragma once

#include <cstdint>
#include <initializer_list>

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

// Empties the queue; used when a run starts.
void ResetKeyQueue();

// Number of bytes waiting in the queue.
int QueuedKeyCount();

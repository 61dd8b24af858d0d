/*
 * Turns window input into key bytes along two separate paths that keep no state between calls.
 * TranslateKeyDown searches kKeyTable for keys that give no text, while TranslateText walks UTF-8
 * input and leaves each character that is not a control character to TypeCharacter. A key that
 * types text therefore has no row that applies, or it would arrive twice.
 */
#include "platform/sdl_keys.h"

#include <SDL.h>

#include "platform/keyboard.h"
#include "platform/typed_text.h"

namespace sdl_keys {

namespace {

// Always rows ignore NumLock, as the keypad's Enter does; NumLockOff rows are for keypad keys that
// otherwise type a digit or the decimal point.
enum class When { Always, NumLockOff };

struct KeyRow {
  SDL_Scancode code;
  When when;
  KeyDownMeaning meaning;
};

// The unused second byte is 0, and byteCount tells the caller to take only the first.
constexpr KeyDownMeaning Ordinary(std::uint8_t byte) { return {false, 1, {byte, 0}}; }
// The prefix comes first: F3 gives keys::kExtended, then keys::kF1 + 2.
constexpr KeyDownMeaning Extended(std::uint8_t scan) { return {false, 2, {keys::kExtended, scan}}; }

// With NumLock off the keypad keys act as their extended twins; with it on they type digits,
// which arrive as text.
constexpr KeyRow kKeyTable[] = {
    {SDL_SCANCODE_RETURN, When::Always, Ordinary(keys::kEnter)},
    {SDL_SCANCODE_KP_ENTER, When::Always, Ordinary(keys::kEnter)},
    {SDL_SCANCODE_ESCAPE, When::Always, Ordinary(keys::kEsc)},
    {SDL_SCANCODE_BACKSPACE, When::Always, Ordinary(keys::kBackspace)},
    {SDL_SCANCODE_TAB, When::Always, Ordinary(keys::kTab)},
    {SDL_SCANCODE_F1, When::Always, Extended(keys::kF1)},
    {SDL_SCANCODE_F2, When::Always, Extended(keys::kF1 + 1)},
    {SDL_SCANCODE_F3, When::Always, Extended(keys::kF1 + 2)},
    {SDL_SCANCODE_F4, When::Always, Extended(keys::kF1 + 3)},
    {SDL_SCANCODE_F5, When::Always, Extended(keys::kF1 + 4)},
    {SDL_SCANCODE_F6, When::Always, Extended(keys::kF1 + 5)},
    {SDL_SCANCODE_F7, When::Always, Extended(keys::kF1 + 6)},
    {SDL_SCANCODE_F8, When::Always, Extended(keys::kF1 + 7)},
    {SDL_SCANCODE_F9, When::Always, Extended(keys::kF1 + 8)},
    {SDL_SCANCODE_F10, When::Always, Extended(keys::kF1 + 9)},
    {SDL_SCANCODE_F11, When::Always, Extended(keys::kF11)},
    {SDL_SCANCODE_F12, When::Always, Extended(keys::kF12)},
    {SDL_SCANCODE_HOME, When::Always, Extended(keys::kHome)},
    {SDL_SCANCODE_UP, When::Always, Extended(keys::kUp)},
    {SDL_SCANCODE_PAGEUP, When::Always, Extended(keys::kPageUp)},
    {SDL_SCANCODE_LEFT, When::Always, Extended(keys::kLeft)},
    {SDL_SCANCODE_RIGHT, When::Always, Extended(keys::kRight)},
    {SDL_SCANCODE_END, When::Always, Extended(keys::kEnd)},
    {SDL_SCANCODE_DOWN, When::Always, Extended(keys::kDown)},
    {SDL_SCANCODE_PAGEDOWN, When::Always, Extended(keys::kPageDown)},
    {SDL_SCANCODE_INSERT, When::Always, Extended(keys::kInsert)},
    {SDL_SCANCODE_DELETE, When::Always, Extended(keys::kDelete)},
    {SDL_SCANCODE_KP_7, When::NumLockOff, Extended(keys::kHome)},
    {SDL_SCANCODE_KP_8, When::NumLockOff, Extended(keys::kUp)},
    {SDL_SCANCODE_KP_9, When::NumLockOff, Extended(keys::kPageUp)},
    {SDL_SCANCODE_KP_4, When::NumLockOff, Extended(keys::kLeft)},
    {SDL_SCANCODE_KP_6, When::NumLockOff, Extended(keys::kRight)},
    {SDL_SCANCODE_KP_1, When::NumLockOff, Extended(keys::kEnd)},
    {SDL_SCANCODE_KP_2, When::NumLockOff, Extended(keys::kDown)},
    {SDL_SCANCODE_KP_3, When::NumLockOff, Extended(keys::kPageDown)},
    {SDL_SCANCODE_KP_0, When::NumLockOff, Extended(keys::kInsert)},
    {SDL_SCANCODE_KP_PERIOD, When::NumLockOff, Extended(keys::kDelete)},
};

}  // namespace

KeyDownMeaning TranslateKeyDown(const KeyDown& key) {
  // Alt+Enter switches between window and full screen instead of typing Enter.
  const bool enter = key.scanCode == SDL_SCANCODE_RETURN || key.scanCode == SDL_SCANCODE_KP_ENTER;
  // This must come before the table, whose Enter rows do not look at `alt`. A repeat gives a
  // meaning with no toggle and no bytes, so holding the keys switches once.
  if (enter && key.alt) return {.toggleFullScreen = !key.repeat};
  for (const KeyRow& row : kKeyTable) {
    if (row.code != key.scanCode) continue;
    // With NumLock on, keypad 7 stops here with no bytes and its digit comes through
    // TranslateText. No scan code has a second row, so the first match can decide.
    if (row.when == When::NumLockOff && key.numLock) return {};
    return row.meaning;
  }
  return {};
}

std::vector<std::uint8_t> TranslateText(std::string_view utf8) {
  std::vector<std::uint8_t> bytes;
  // The header has no step because each branch moves `at` itself; empty text gives an empty
  // result.
  for (std::size_t at = 0; at < utf8.size();) {
    // Without the cast, a signed char would make the lead byte 0xC3 equal -61, which is below 32
    // and would be dropped as a control character.
    const auto byte = static_cast<unsigned char>(utf8[at]);
    // Control characters in text input carry nothing to type.
    if (byte < 32 || byte == 127) {
      ++at;
      continue;
    }
    // The result is the index where the next character starts, so it must lie beyond `at` for the
    // loop to end.
    at = TypeCharacter(utf8, at, &bytes);
  }
  return bytes;
}

}  // namespace sdl_keys

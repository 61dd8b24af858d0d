#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// How a key-down event of the window becomes key bytes (keyboard.h). The key is named by SDL's
// scan code, which is the key's usage ID in the USB HID keyboard table, so this header needs no
// SDL and the translation can be checked without a window.
namespace sdl_keys {

struct KeyDown {
  int scanCode = 0;
  bool numLock = false;  // NumLock is on
  bool alt = false;      // either Alt key is held
  bool repeat = false;   // the event repeats a key that is held down
};

struct KeyDownMeaning {
  bool toggleFullScreen = false;
  // 0: no key; 1: an ordinary key; 2: keys::kExtended and a scan code.
  int byteCount = 0;
  std::array<std::uint8_t, 2> bytes{};
};

// The keys that type no text give their key bytes here: Enter (either), Esc, Backspace, Tab and
// the extended keys, the keypad's twins of these only while NumLock is off. Alt+Enter toggles
// full screen (once, not for its repeats) and gives no key. Every other key gives nothing: keys
// that type text arrive as text input, and modifiers type nothing.
KeyDownMeaning TranslateKeyDown(const KeyDown& key);

// The key bytes of a text input event (UTF-8): each printable ASCII character is its own code;
// each character outside ASCII, which nothing can take, is the extended key
// keys::kCharacterOutsideAscii, so that a prompt can refuse it; control characters give
// nothing, as their keys arrive as key-down events.
std::vector<std::uint8_t> TranslateText(std::string_view utf8);

}  // namespace sdl_keys

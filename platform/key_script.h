#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outcome.h"
#include "platform/keyboard.h"

// A key script types keys into the headless program.
//
//   Printable characters stand for themselves:  N vlastny{Enter}
//   A character outside ASCII (in UTF-8) types what such a character typed in the window gives:
//     the extended key keys::kCharacterOutsideAscii.
//   Named keys stand in braces:  {Enter} {Esc} {Backspace} {Tab} {Del} {Ins} {Home} {End}
//     {PgUp} {PgDn} {Up} {Down} {Left} {Right} {F1} .. {F12}
//   {{ types a '{' and {}} types a '}'.
//   {Byte N} types the single byte N (0..255), {Ext N} the extended key with scan code N.
//   {Click X,Y} is a left click at pixel (X, Y) of the 640 x 480 screen; only the cursor loops
//     take clicks, every other wait lets it pass unseen.
//   {Screenshot FILE} writes a PNG of the visible page when the program next waits for a key,
//     that is after every earlier key has been taken.
//   Line breaks, and the text from '#' to the end of a line at the start of a line, are
//   ignored, so a script may be spread over lines and commented.
//
// When the script has run out and the program waits for another key, the program ends as if
// its window had been closed: everything is closed cleanly and the exit code is 0.
//
// The characters of a word (characters one after another, with no braced item or line break
// between) count as typed in one go: those that follow a refused character arrive while its
// message shows, and are dropped with it, as in the window.
struct KeyScriptItem {
  std::vector<std::uint8_t> keyBytes;  // one key: one byte, or 0 and the scan code
  std::string screenshotPath;          // set for a screenshot item instead of a key
  std::optional<ScreenPoint> click;    // set for a click instead of a key
  bool inWord = false;                 // a character right after another character
};

// Parses a script; fails with a message naming the fault when the text is invalid.
Outcome<std::vector<KeyScriptItem>> ParseKeyScript(std::string_view text);

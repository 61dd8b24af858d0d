#include "platform/sdl_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const sdl_keys::KeyDownMeaning& meaning) {
  return Bytes(meaning.bytes.begin(), meaning.bytes.begin() + meaning.byteCount);
}

// The keys written as SDL's scan codes, which are the USB HID keyboard usage IDs, so that the
// table below is an independent statement of the key mapping.
enum class Keypad { No, Yes };
struct KeyCase {
  int line;
  const char* name;
  int scanCode;
  Keypad keypad;  // a keypad key gives its bytes only while NumLock is off
  Bytes bytes;
};
const KeyCase kKeyCases[] = {
    {__LINE__, "Enter", 40, Keypad::No, {13}},
    {__LINE__, "keypad Enter", 88, Keypad::No, {13}},  // Enter whatever NumLock says
    {__LINE__, "Esc", 41, Keypad::No, {27}},
    {__LINE__, "Backspace", 42, Keypad::No, {8}},
    {__LINE__, "Tab", 43, Keypad::No, {9}},
    {__LINE__, "F1", 58, Keypad::No, {0, 59}},
    {__LINE__, "F2", 59, Keypad::No, {0, 60}},
    {__LINE__, "F3", 60, Keypad::No, {0, 61}},
    {__LINE__, "F4", 61, Keypad::No, {0, 62}},
    {__LINE__, "F5", 62, Keypad::No, {0, 63}},
    {__LINE__, "F6", 63, Keypad::No, {0, 64}},
    {__LINE__, "F7", 64, Keypad::No, {0, 65}},
    {__LINE__, "F8", 65, Keypad::No, {0, 66}},
    {__LINE__, "F9", 66, Keypad::No, {0, 67}},
    {__LINE__, "F10", 67, Keypad::No, {0, 68}},
    {__LINE__, "F11", 68, Keypad::No, {0, 133}},  // F11 and F12 are not next to F10
    {__LINE__, "F12", 69, Keypad::No, {0, 134}},
    {__LINE__, "Insert", 73, Keypad::No, {0, 82}},
    {__LINE__, "Home", 74, Keypad::No, {0, 71}},
    {__LINE__, "PageUp", 75, Keypad::No, {0, 73}},
    {__LINE__, "Delete", 76, Keypad::No, {0, 83}},
    {__LINE__, "End", 77, Keypad::No, {0, 79}},
    {__LINE__, "PageDown", 78, Keypad::No, {0, 81}},
    {__LINE__, "Right", 79, Keypad::No, {0, 77}},
    {__LINE__, "Left", 80, Keypad::No, {0, 75}},
    {__LINE__, "Down", 81, Keypad::No, {0, 80}},
    {__LINE__, "Up", 82, Keypad::No, {0, 72}},
    {__LINE__, "keypad 1 (End)", 89, Keypad::Yes, {0, 79}},
    {__LINE__, "keypad 2 (Down)", 90, Keypad::Yes, {0, 80}},
    {__LINE__, "keypad 3 (PageDown)", 91, Keypad::Yes, {0, 81}},
    {__LINE__, "keypad 4 (Left)", 92, Keypad::Yes, {0, 75}},
    {__LINE__, "keypad 6 (Right)", 94, Keypad::Yes, {0, 77}},
    {__LINE__, "keypad 7 (Home)", 95, Keypad::Yes, {0, 71}},
    {__LINE__, "keypad 8 (Up)", 96, Keypad::Yes, {0, 72}},
    {__LINE__, "keypad 9 (PageUp)", 97, Keypad::Yes, {0, 73}},
    {__LINE__, "keypad 0 (Insert)", 98, Keypad::Yes, {0, 82}},
    {__LINE__, "keypad . (Delete)", 99, Keypad::Yes, {0, 83}},
};

TEST(SdlKeysTest, EachKeyWithoutTextGivesItsBytes) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(testing::Message() << "row of line " << c.line << ": " << c.name);
    for (const bool repeat : {false, true}) {
      const sdl_keys::KeyDownMeaning meaning = sdl_keys::TranslateKeyDown({.scanCode = c.scanCode, .repeat = repeat});
      EXPECT_EQ(BytesOf(meaning), c.bytes) << "NumLock off, repeat " << repeat;
      EXPECT_FALSE(meaning.toggleFullScreen);
    }
    const Bytes withNumLock = c.keypad == Keypad::Yes ? Bytes{} : c.bytes;
    EXPECT_EQ(BytesOf(sdl_keys::TranslateKeyDown({.scanCode = c.scanCode, .numLock = true})), withNumLock)
        << "NumLock on: a keypad key types its digit as text instead";
  }
}

TEST(SdlKeysTest, EveryOtherKeyGivesNothing) {
  std::set<int> mapped;
  for (const KeyCase& c : kKeyCases) mapped.insert(c.scanCode);
  // SDL numbers its scan codes below 512. Letters, digits, the keypad's 5 and its operators,
  // the modifiers and the lock keys type nothing here: text arrives as text input.
  for (int code = 0; code < 512; ++code) {
    if (mapped.contains(code)) continue;
    SCOPED_TRACE(code);
    for (const bool numLock : {false, true}) {
      const sdl_keys::KeyDownMeaning meaning = sdl_keys::TranslateKeyDown({.scanCode = code, .numLock = numLock});
      EXPECT_EQ(meaning.byteCount, 0);
      EXPECT_FALSE(meaning.toggleFullScreen);
    }
  }
}

TEST(SdlKeysTest, AltEnterTogglesFullScreenOnceAndTypesNothing) {
  struct Case {
    int line;
    int scanCode;
    bool repeat;
    bool toggles;
    Bytes bytes;
  };
  const Case cases[] = {
      {__LINE__, 40, false, true, {}},   // Alt+Enter
      {__LINE__, 88, false, true, {}},   // Alt+keypad Enter
      {__LINE__, 40, true, false, {}},   // held down: its repeats neither toggle nor type
      {__LINE__, 88, true, false, {}},
      {__LINE__, 41, false, false, {27}},  // Alt+Esc is Esc
      {__LINE__, 82, false, false, {0, 72}},  // Alt+Up is Up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    for (const bool numLock : {false, true}) {
      const sdl_keys::KeyDownMeaning meaning =
          sdl_keys::TranslateKeyDown({.scanCode = c.scanCode, .numLock = numLock, .alt = true, .repeat = c.repeat});
      EXPECT_EQ(meaning.toggleFullScreen, c.toggles);
      EXPECT_EQ(BytesOf(meaning), c.bytes);
    }
  }
}

TEST(SdlKeysTest, TextGivesPrintableAsciiAndOneRefusedKeyPerOtherCharacter) {
  struct Case {
    int line;
    const char* text;
    Bytes bytes;
  };
  const Case cases[] = {
      {__LINE__, "aZ ~", {'a', 'Z', ' ', '~'}},
      {__LINE__, "s\u00fan", {'s', 0, 255, 'n'}},                 // two bytes of UTF-8
      {__LINE__, "\u20ac\U0001F600", {0, 255, 0, 255}},          // three and four
      {__LINE__, "a\tb\x7f", {'a', 'b'}},                        // control characters give nothing
      {__LINE__, "\x80\xBF" "a", {0, 255, 'a'}},                 // stray continuation bytes
      {__LINE__, "\xC3", {0, 255}},                               // a character cut short
      {__LINE__, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(sdl_keys::TranslateText(c.text), c.bytes);
  }
}

}  // namespace

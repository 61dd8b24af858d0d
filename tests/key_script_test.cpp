/*
 * Feeds short scripts to ParseKeyScript and checks the list of items it returns. An item carries
 * the bytes of a key, a screenshot path or a clicked pixel, and inWord marks a character that
 * continues the run before it. Tests of valid scripts first assert that parsing succeeded, since
 * the items are reached through the outcome.
 */
#include "platform/key_script.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::vector<std::uint8_t>> Keys(const std::vector<KeyScriptItem>& items) {
  std::vector<std::vector<std::uint8_t>> keys;
  for (const KeyScriptItem& item : items) keys.push_back(item.keyBytes);
  return keys;
}

TEST(KeyScriptTest, TypesCharactersNamedKeysAndBytes) {
  struct Case {
    int line;
    const char* script;
    std::vector<std::vector<std::uint8_t>> keys;
  };
  // An extended key is a zero byte followed by a code, so {Up} gives 0 and 72, while {Byte 0}
  // gives a lone zero. A character outside ASCII becomes the pair 0 and 255 however many bytes it
  // takes, and the two stray bytes of the last row make a single key.
  const Case cases[] = {
      {__LINE__, "Nx", {{'N'}, {'x'}}},
      {__LINE__, "{Enter}{Esc}{Backspace}{Tab}", {{13}, {27}, {8}, {9}}},
      {__LINE__, "{Del}{Home}{Up}{PgUp}{Left}{Right}{End}{Down}{PgDn}{Ins}",
       {{0, 83}, {0, 71}, {0, 72}, {0, 73}, {0, 75}, {0, 77}, {0, 79}, {0, 80}, {0, 81}, {0, 82}}},
      {__LINE__, "{F1}{F10}{F11}{F12}", {{0, 59}, {0, 68}, {0, 133}, {0, 134}}},
      {__LINE__, "{Byte 0}{Byte 255}{Ext 30}", {{0}, {255}, {0, 30}}},
      {__LINE__, "{{a}", {{'{'}, {'a'}, {'}'}}},  // a '}' outside braces types itself
      {__LINE__, "{}}", {{'}'}}},
      {__LINE__, "a\nb\r\n# a comment line\nc", {{'a'}, {'b'}, {'c'}}},  // line breaks and comments
      {__LINE__, "a#b", {{'a'}, {'#'}, {'b'}}},  // '#' inside a line is a key
      // A character outside ASCII, of two, three or four bytes of UTF-8, is one key; so is a
      // stray continuation byte.
      {__LINE__, "s\u00fan\u20ac\U0001F600", {{'s'}, {0, 255}, {'n'}, {0, 255}, {0, 255}}},
      {__LINE__, "\x80\x80" "a", {{0, 255}, {'a'}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Outcome<std::vector<KeyScriptItem>> items = ParseKeyScript(c.script);
    ASSERT_TRUE(items) << items.reason();
    EXPECT_EQ(Keys(*items), c.keys);
  }
}

TEST(KeyScriptTest, CharactersAfterACharacterOnTheSameLineAreInItsWord) {
  const Outcome<std::vector<KeyScriptItem>> parsed = ParseKeyScript("ab\u00fa{Enter}c\nd{{e");
  ASSERT_TRUE(parsed) << parsed.reason();
  const std::vector<KeyScriptItem>& items = *parsed;
  std::vector<bool> inWord;
  for (const KeyScriptItem& item : items) inWord.push_back(item.inWord);
  // The items are a, b, ú, Enter, c, d, { and e. Just b and ú directly follow a typed character; c
  // comes after a named key, d starts a line, and the brace written as {{ neither continues the
  // word nor lets e do so.
  EXPECT_EQ(inWord, (std::vector<bool>{false, true, true, false, false, false, false, false}));
}

TEST(KeyScriptTest, ScreenshotIsAnItemOfItsOwn) {
  const Outcome<std::vector<KeyScriptItem>> parsed = ParseKeyScript("q{Screenshot out dir/a.png}w");
  ASSERT_TRUE(parsed) << parsed.reason();
  const std::vector<KeyScriptItem>& items = *parsed;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].screenshotPath, "out dir/a.png");
  EXPECT_TRUE(items[1].keyBytes.empty());
}

TEST(KeyScriptTest, ClickIsAnItemOfItsOwnAtAScreenPixel) {
  // Coordinates count from 0 on a 640 by 480 screen, so 639,479 is the last pixel.
  const Outcome<std::vector<KeyScriptItem>> parsed = ParseKeyScript("j{Click 0,0}{Click 639,479}{Click 100,60}");
  ASSERT_TRUE(parsed) << parsed.reason();
  const std::vector<KeyScriptItem>& items = *parsed;
  ASSERT_EQ(items.size(), 4u);
  EXPECT_FALSE(items[0].click);
  EXPECT_EQ(items[1].click, (ScreenPoint{0, 0}));
  EXPECT_EQ(items[2].click, (ScreenPoint{639, 479}));
  EXPECT_EQ(items[3].click, (ScreenPoint{100, 60}));
  EXPECT_TRUE(items[3].keyBytes.empty());
}

TEST(KeyScriptTest, RejectsFaultyScriptsWithAReason) {
  // The values 256, 640 and 480 lie one past their ranges, and a space after the comma is refused
  // as well.
  for (const char* script : {"{Enterr}", "{Enter", "{Byte 256}", "{Byte x}", "{Screenshot}", "{Ext}", "{Click}",
                             "{Click 5}", "{Click 640,0}", "{Click 0,480}", "{Click -1,3}", "{Click 1, 2}",
                             "{Click 1,2,3}", "{Click x,y}"}) {
    SCOPED_TRACE(script);
    const Outcome<std::vector<KeyScriptItem>> items = ParseKeyScript(script);
    ASSERT_FALSE(items);
    EXPECT_FALSE(items.reason().empty());
  }
}

}  // namespace

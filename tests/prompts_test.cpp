#include "screen/prompts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "platform/keyboard.h"
#include "screen/graphics.h"
#include "tests/support/harness.h"
#include "tests/support/wait_screens.h"

namespace {

using headless::WaitKind;

const char* const kBadKey = "Nekorektny znak";
const char* const kOutOfRange = " Hodnota je mimo rozsah ";
const char* const kLowerPrompt = "Uroven filtra dolna : ";
const char* const kNamePrompt = "Nazov obrazu : ";

// The message line at every delay, as "text/ms"; "?" for a text that is none of the prompts'.
// Puts the recorded screens on the visible page, so check the final screen first.
std::vector<std::string> MessagesShown(const WaitScreens& screens) {
  std::vector<std::string> shown;
  for (const WaitScreen* screen : screens.Of(WaitKind::Delay)) {
    WaitScreens::Show(*screen);
    std::string text = "?";
    for (const char* known : {kBadKey, kOutOfRange})
      if (TextMismatch(450, 360, known, 15).empty()) text = known;
    shown.push_back(text + "/" + std::to_string(screen->ms));
  }
  return shown;
}

void FillScreen(int colour) {
  gfx::SetFillPattern(gfx::kSolidFill, colour);
  gfx::Bar(0, 0, gfx::kMaxX, gfx::kMaxY);
}

TEST(PromptNumberTest, ReturnsTheNumberTypedAndWhetherItLiesInRange) {
  const std::string badKey = std::string(kBadKey) + "/500";
  const std::string outOfRange = std::string(kOutOfRange) + "/500";
  struct Case {
    int line;
    const char* keys;
    int min, max;
    int value;
    bool accepted;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      // An empty entry reads as 0, accepted only when 0 is in range.
      {__LINE__, "{Enter}", 0, 255, 0, true, {}},
      {__LINE__, "{Enter}", 1, 255, 0, false, {outOfRange}},
      // Any key that is no digit ends the entry as Enter does and is consumed.
      {__LINE__, "12x", 0, 255, 12, true, {}},
      {__LINE__, "12 ", 0, 255, 12, true, {}},
      {__LINE__, "12{Esc}", 0, 255, 12, true, {}},
      {__LINE__, "12-", 0, 255, 12, true, {}},
      {__LINE__, "12.", 0, 255, 12, true, {}},
      {__LINE__, "12{Tab}", 0, 255, 12, true, {}},
      // Erasing.
      {__LINE__, "123{Backspace}{Enter}", 0, 255, 12, true, {}},
      {__LINE__, "123{Del}{Del}{Enter}", 0, 255, 1, true, {}},
      {__LINE__, "{Backspace}{Del}7{Enter}", 0, 255, 7, true, {}},
      // Extended keys other than Del are reported and input goes on with the text kept.
      {__LINE__, "1{Up}{F1}2{Enter}", 0, 255, 12, true, {badKey, badKey}},
      // So is a letter outside ASCII.
      {__LINE__, "1\u00e92{Enter}", 0, 255, 12, true, {badKey}},
      // The range includes both ends.
      {__LINE__, "255{Enter}", 0, 255, 255, true, {}},
      {__LINE__, "256{Enter}", 0, 255, 256, false, {outOfRange}},
      {__LINE__, "100{Enter}", 100, 255, 100, true, {}},
      {__LINE__, "99{Enter}", 100, 255, 99, false, {outOfRange}},
      // Numbers a 16-bit integer cannot hold are refused as above any max.
      {__LINE__, "1234567{Enter}", 0, 256, 32767, false, {outOfRange}},
      {__LINE__, "32767{Enter}", 0, 32767, 32767, true, {}},
      {__LINE__, "32768{Enter}", 0, 32767, 32767, false, {outOfRange}},
      {__LINE__, "99999999999999999999999{Enter}", 0, 32767, 32767, false, {outOfRange}},
      // Leading zeros do not make a number large.
      {__LINE__, "0000000000012{Enter}", 0, 255, 12, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessSession session(std::string(c.keys) + "Z");
    WaitScreens screens;
    App().InputAccepted = !c.accepted;
    EXPECT_EQ(PromptNumber(0, 340, c.min, c.max, kLowerPrompt), c.value);
    EXPECT_EQ(App().InputAccepted, c.accepted);
    EXPECT_EQ(ReadKey(), 'Z') << "the prompt reads exactly up to the key that ends it";
    EXPECT_TRUE(AllColour(0, 336, 530, 349, 0)) << "the prompt line is cleared";
    EXPECT_EQ(gfx::GetColor(), 15);
    EXPECT_EQ(MessagesShown(screens), c.messages);
  }
}

TEST(PromptNumberTest, DrawsPromptAndEchoAndClearsTheCellOfAnErasedDigit) {
  HeadlessSession session("123{Backspace}{Enter}");
  FillScreen(5);
  gfx::SetColor(3);
  WaitScreens screens;
  PromptNumber(0, 340, 0, 255, kLowerPrompt);
  EXPECT_TRUE(AllColour(0, 336, 530, 349, 0));
  EXPECT_TRUE(AllColour(531, 336, gfx::kMaxX, 349, 5));
  EXPECT_TRUE(AllColour(0, 335, gfx::kMaxX, 335, 5));
  EXPECT_TRUE(AllColour(0, 350, gfx::kMaxX, 350, 5));

  const auto waits = screens.Of(WaitKind::Key);
  ASSERT_EQ(waits.size(), 5u);
  WaitScreens::Show(*waits[0]);
  EXPECT_EQ(CountColour(0, 337, 450, 349, 5), 0) << "the start area is cleared";
  EXPECT_TRUE(AllColour(0, 336, 530, 336, 5));
  EXPECT_TRUE(AllColour(451, 337, gfx::kMaxX, 349, 5));
  EXPECT_EQ(TextMismatch(0, 340, kLowerPrompt, 12), "");
  WaitScreens::Show(*waits[3]);
  EXPECT_EQ(TextMismatch(170, 340, "123", 15), "");
  WaitScreens::Show(*waits[4]);
  EXPECT_EQ(TextMismatch(170, 340, "12", 15), "");
  EXPECT_TRUE(AllColour(186, 340, 194, 347, 0)) << "the cell of the 3";
  EXPECT_EQ(TextMismatch(0, 340, kLowerPrompt, 12), "");
}

TEST(PromptTextTest, ReturnsTheTextInUpperCase) {
  struct Case {
    int line;
    const char* keys;
    std::string text;
  };
  const Case cases[] = {
      {__LINE__, "{Enter}", ""},
      {__LINE__, "vlastny{Enter}", "VLASTNY"},
      // Only a..z change.
      {__LINE__, "Sl1n-ko_2.x{Enter}", "SL1N-KO_2.X"},
      // Extended keys other than Del are ignored.
      {__LINE__, "a{Left}{Up}{PgDn}{F1}b{Enter}", "AB"},
      // Esc and other control codes are characters like any other.
      {__LINE__, "a{Esc}b{Tab}{Enter}", "A\x1b" "B\t"},
      {__LINE__, "ab{Backspace}c{Enter}", "AC"},
      {__LINE__, "abc{Del}{Del}{Enter}", "A"},
      {__LINE__, "{Backspace}{Del}x{Enter}", "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessSession session(std::string(c.keys) + "Z");
    gfx::SetColor(9);
    EXPECT_EQ(PromptText(0, 340, kNamePrompt), c.text);
    EXPECT_EQ(ReadKey(), 'Z');
    EXPECT_TRUE(AllColour(0, 336, 530, 349, 0));
    EXPECT_EQ(gfx::GetColor(), 9) << "the colour is left as it was";
  }
}

TEST(PromptTextTest, RefusesCharactersOutsideAsciiWithAMessage) {
  // s, u with an acute accent, then after its message n and a euro sign typed in the window:
  // the two characters outside ASCII are reported and not inserted, and typing goes on in the
  // prompt's colour.
  HeadlessSession session("s\u00fa\nn\u20ac{Enter}Z");
  gfx::SetColor(9);
  WaitScreens screens;
  EXPECT_EQ(PromptText(0, 340, kNamePrompt), "SN");
  EXPECT_EQ(ReadKey(), 'Z');
  EXPECT_EQ(gfx::GetColor(), 9);
  const auto waits = screens.Of(WaitKind::Key);
  ASSERT_EQ(waits.size(), 6u);
  WaitScreens::Show(*waits[4]);
  EXPECT_EQ(TextMismatch(120, 340, "SN", 9), "");
  EXPECT_TRUE(AllColour(445, 355, 639, 370, 0)) << "the message is cleared after its time";
  EXPECT_EQ(MessagesShown(screens), (std::vector<std::string>{std::string(kBadKey) + "/500",
                                                             std::string(kBadKey) + "/500"}));
}

TEST(PromptTextTest, DropsTheKeysTypedWhileACharacterIsRefused) {
  HeadlessSession session("s\u00fa{Enter}");
  headless::SetWaitObserver([](WaitKind kind, int) {
    if (kind == WaitKind::Delay) PushKeyBytes({'n', keys::kEnter});
  });
  EXPECT_EQ(PromptText(0, 340, kNamePrompt), "S");
  headless::SetWaitObserver({});
}

TEST(PromptTextTest, TheRestOfAScriptWordAfterARefusedCharacterIsTypedDuringItsMessage) {
  struct Case {
    int line;
    const char* script;
    const char* text;
    int messages;
  };
  const Case cases[] = {
      {__LINE__, "s\u00fan{Enter}", "S", 1},
      {__LINE__, "s\u00fax\u00e9y{Enter}", "S", 1},  // a second refused letter goes with the rest
      {__LINE__, "\u00fasun{Enter}", "", 1},
      {__LINE__, "s\u00fa\nn{Enter}", "SN", 1},  // the next line of the script comes after the message
      {__LINE__, "s\u00fa{Tab}n{Enter}", "S\tN", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessSession session(c.script);
    WaitScreens screens;
    EXPECT_EQ(PromptText(0, 340, kNamePrompt), c.text);
    EXPECT_EQ(MessagesShown(screens).size(), static_cast<std::size_t>(c.messages));
    EXPECT_EQ(QueuedKeyCount(), 0);
  }
}

TEST(PromptTextTest, DrawsInTheCurrentColourAndClearsTheCellOfAnErasedCharacter) {
  HeadlessSession session("abc{Backspace}{Enter}");
  gfx::SetColor(9);
  WaitScreens screens;
  PromptText(0, 340, kNamePrompt);
  const auto waits = screens.Of(WaitKind::Key);
  ASSERT_EQ(waits.size(), 5u);
  WaitScreens::Show(*waits[3]);
  EXPECT_EQ(TextMismatch(0, 340, kNamePrompt, 9), "");
  EXPECT_EQ(TextMismatch(120, 340, "ABC", 9), "");
  WaitScreens::Show(*waits[4]);
  EXPECT_EQ(TextMismatch(120, 340, "AB", 9), "");
  EXPECT_TRUE(AllColour(136, 340, 144, 347, 0)) << "the cell of the C";
}

TEST(PromptsTest, EraseWithNothingTypedLeavesTheScreenAsItWas) {
  struct Case {
    int line;
    std::function<void()> prompt;
  };
  const Case cases[] = {
      // The number prompt is longer than the echo offset: its colon stands right before the
      // first echo cell.
      {__LINE__, [] { PromptNumber(0, 340, 0, 255, kLowerPrompt); }},
      // A prompt that fills every cell up to the echo.
      {__LINE__, [] { PromptText(0, 340, "ABCDEFGHIJKLMNO"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessSession session("{Backspace}{Del}{Enter}");
    gfx::SetColor(9);
    WaitScreens screens;
    c.prompt();
    const auto waits = screens.Of(WaitKind::Key);
    ASSERT_EQ(waits.size(), 3u);
    EXPECT_TRUE(waits[1]->page == waits[0]->page) << "Backspace changed the screen";
    EXPECT_TRUE(waits[2]->page == waits[0]->page) << "Del changed the screen";
  }
}

TEST(PromptsTest, HoldAt255CharactersAndEchoOnlyWithinThePromptLine) {
  struct Case {
    int line;
    std::string keys;
    std::function<std::string()> prompt;
    std::string result;
    int echoX;
    int echoColour;
    std::string shown;  // the echo just before Enter
  };
  const std::string a255(255, 'a');
  const std::string digits255(255, '1');
  const auto text = [] { return PromptText(0, 340, kNamePrompt); };
  const auto number = [] { return std::to_string(PromptNumber(0, 340, 0, 255, kLowerPrompt)); };
  const Case cases[] = {
      {__LINE__, a255 + "bc{Enter}", text, std::string(255, 'A'), 120, 9, std::string(51, 'A')},
      {__LINE__, a255 + "b{Backspace}{Enter}", text, std::string(254, 'A'), 120, 9, std::string(51, 'A')},
      {__LINE__, digits255 + "2{Enter}", number, "32767", 170, 15, std::string(45, '1')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    HeadlessSession session(c.keys);
    gfx::SetFillPattern(gfx::kSolidFill, 7);
    gfx::Bar(531, 336, gfx::kMaxX, 349);
    gfx::SetColor(9);
    video::Page beforeEnter{};
    headless::SetWaitObserver([&](WaitKind kind, int) {
      if (kind == WaitKind::Key) beforeEnter = video::Vram().pages[0];
    });
    EXPECT_EQ(c.prompt(), c.result);
    headless::SetWaitObserver({});
    EXPECT_TRUE(AllColour(531, 336, gfx::kMaxX, 349, 7)) << "nothing is left beside the prompt line";
    video::Vram().pages[0] = beforeEnter;
    EXPECT_EQ(TextMismatch(c.echoX, 340, c.shown, c.echoColour), "");
    EXPECT_EQ(CountColour(c.echoX + 8 * static_cast<int>(c.shown.size()), 337, 530, 349, c.echoColour), 0);
    EXPECT_TRUE(AllColour(531, 336, gfx::kMaxX, 349, 7));
  }
}

}  // namespace

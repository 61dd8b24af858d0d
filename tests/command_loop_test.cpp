#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

// The texts on the message line at each delay of a run.
struct Messages {
  std::vector<std::string> shown;
  headless::WaitObserver Observer() {
    return [this](headless::WaitKind kind, int ms) {
      if (kind != headless::WaitKind::Delay) return;
      for (const char* text : {"Nedefinovany subor", "Neznamy prikaz"})
        if (TextMismatch(450, 360, text, 15).empty()) return shown.push_back(std::string(text) + "/" + std::to_string(ms));
      shown.push_back("?/" + std::to_string(ms));
    };
  }
};

class CommandLoopTest : public ::testing::Test {
 protected:
  ScratchDirectory directory_;
};

TEST_F(CommandLoopTest, RefusesCommandKeysBeforeAnImageIsSelected) {
  struct Case {
    int line;
    const char* keys;
  };
  const Case cases[] = {
      {__LINE__, "f"}, {__LINE__, "V"}, {__LINE__, "?"}, {__LINE__, "X"}, {__LINE__, "g"},
      {__LINE__, "{Tab}"}, {__LINE__, " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Messages messages;
    const ScriptRun run = RunScript(std::string("{Enter}") + c.keys, messages.Observer());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Nedefinovany subor/500"});
    EXPECT_TRUE(AllColour(445, 355, 639, 370, 0)) << "the message is cleared after its time";
  }
}

TEST_F(CommandLoopTest, QuitKeysEndWithExitCodeZeroAndReadNothingMore) {
  for (const char* keys : {"q", "Q", "{Esc}"}) {
    SCOPED_TRACE(keys);
    Messages messages;
    int keyWaits = 0;
    auto observer = [&](headless::WaitKind kind, int ms) {
      keyWaits += kind == headless::WaitKind::Key;
      messages.Observer()(kind, ms);
    };
    const ScriptRun run = RunScript(std::string("{Enter}") + keys + "f", observer);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.consoleLines, "");
    EXPECT_TRUE(messages.shown.empty()) << "the key after the quit is never read";
    EXPECT_EQ(keyWaits, 2) << "the title key and the quit key";
    EXPECT_TRUE(AllColour(0, 0, 639, 479, 0)) << "quitting clears the screen";
  }
}

TEST_F(CommandLoopTest, ExtendedKeysLeaveNoCodeBehind) {
  Messages messages;
  // Scan code 72 is 'H' and 59 is ';': either taken alone would be refused with a message.
  const ScriptRun run = RunScript("{Enter}{Up}{F1}{PgDn}{Del}{F12}{Ext 78}q", messages.Observer());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CommandLoopTest, TitleKeyIsConsumedWholeEvenWhenExtended) {
  Messages messages;
  const ScriptRun run = RunScript("{Up}q", messages.Observer());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(messages.shown.empty()) << "the scan code of the title key reached the command loop";
}

}  // namespace

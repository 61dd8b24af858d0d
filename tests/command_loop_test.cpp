#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_state.h"
#include "app/command_loop.h"
#include "image/vls_file.h"
#include "platform/video_memory.h"
#include "tests/support/harness.h"
#include "tests/support/message_log.h"

namespace {

using Shown = std::vector<std::string>;

// The title key and an empty image name, which finds no file.
constexpr const char* kNoImage = "{Enter}{Enter}";
const std::string kUnknownName = "!! Neznamy subor !!/1000";

class CommandLoopTest : public ::testing::Test {
 protected:
  // An image file "vlastny.VLS" of zeros in the scratch directory.
  void MakeImageFile() { directory_.WriteFile("vlastny.VLS", std::string(261120, '\0')); }

  ScratchDirectory directory_;
};

TEST_F(CommandLoopTest, RefusesCommandKeysBeforeAnImageIsSelected) {
  for (const char* keys : {"f", "V", "?", "X", "g", "j", "{Tab}", " "}) {
    SCOPED_TRACE(keys);
    MessageLog messages;
    const ScriptRun run = RunScript(std::string(kNoImage) + keys, messages.Observer());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(messages.Shown(), (Shown{kUnknownName, "Nedefinovany subor/500"}));
    EXPECT_TRUE(AllColour(445, 355, 639, 370, 0)) << "the message is cleared after its time";
  }
}

TEST_F(CommandLoopTest, UnknownKeysAreReportedOnceAnImageIsSelected) {
  MakeImageFile();
  for (const char* keys : {"b", "Y", "y", "{Tab}", "1"}) {
    SCOPED_TRACE(keys);
    MessageLog messages;
    const ScriptRun run = RunScript(std::string("{Enter}vlastny{Enter}") + keys, messages.Observer());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(messages.Shown(), Shown{"Neznamy prikaz/500"});
  }
}

// The message of an unknown key is cleared with the top pixel row of the status line; while the
// highlight is on, its status text must come back whole, as after a command.
TEST_F(CommandLoopTest, AnUnknownKeyLeavesTheHighlightStatusWhole) {
  MakeImageFile();
  RunScript("{Enter}vlastny{Enter}w");
  const video::Page highlighted = video::Vram().pages[0];
  ASSERT_EQ(TextMismatch(450, 370, "Zvyraznene okno", 15), "");
  for (const char* keys : {"b", "1", "bY"}) {
    SCOPED_TRACE(keys);
    RunScript(std::string("{Enter}vlastny{Enter}w") + keys);
    EXPECT_EQ(TextMismatch(450, 370, "Zvyraznene okno", 15), "");
    EXPECT_TRUE(video::Vram().pages[0] == highlighted) << "the screen is as the highlight left it";
  }
}

TEST_F(CommandLoopTest, QuitKeysEndWithExitCodeZeroAndReadNothingMore) {
  for (const char* keys : {"q", "Q", "{Esc}"}) {
    SCOPED_TRACE(keys);
    MessageLog messages;
    const ScriptRun run = RunScript(std::string(kNoImage) + keys + "f", messages.Observer());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.consoleLines, "");
    EXPECT_EQ(messages.Shown(), Shown{kUnknownName}) << "the key after the quit is never read";
    EXPECT_TRUE(AllColour(0, 0, 639, 479, 0)) << "quitting clears the screen";
  }
}

TEST_F(CommandLoopTest, ExtendedKeysLeaveNoCodeBehind) {
  for (const char* prefix : {kNoImage, "{Enter}vlastny{Enter}"}) {
    SCOPED_TRACE(prefix);
    MakeImageFile();
    MessageLog messages;
    // Scan code 72 is 'H' and 59 is ';': either taken alone would be refused with a message.
    // A letter outside ASCII arrives as an extended key too.
    const ScriptRun run =
        RunScript(std::string(prefix) + "{Up}{F1}{PgDn}{Del}{F12}{Ext 78}\u00e9", messages.Observer());
    EXPECT_EQ(run.exitCode, 0);
    const Shown expected = std::string(prefix) == kNoImage ? Shown{kUnknownName} : Shown{};
    EXPECT_EQ(messages.Shown(), expected);
  }
}

TEST_F(CommandLoopTest, TitleKeyIsConsumedWholeEvenWhenExtended) {
  MakeImageFile();
  // The scan code of Up is 'H'; had it reached the prompt the name would be HVLASTNY.
  const ScriptRun run = RunScript("{Up}vlastny{Enter}");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(App().imageName, "VLASTNY");
  EXPECT_TRUE(App().resultFileOpen);
}

TEST_F(CommandLoopTest, TestImageWorksWithoutAnImageAndSelectsNothing) {
  MessageLog messages;
  const ScriptRun run = RunScript(std::string(kNoImage) + "tf", messages.Observer());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(directory_.Exists("vlastny.VLS"));
  EXPECT_FALSE(App().resultFileOpen);
  EXPECT_EQ(messages.Shown(), (Shown{kUnknownName, "Nedefinovany subor/500"}));
}

TEST_F(CommandLoopTest, QuittingAfterASelectionClosesTheResultFileWithItsRecords) {
  MakeImageFile();
  const ScriptRun run = RunScript("{Enter}vlastny{Enter}vq");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(directory_.ReadFile("VLASTNY.DAT").size(), 24u);
}

TEST_F(CommandLoopTest, WaitingForCommandHoldsOnlyAtTheWaitForACommandKey) {
  MakeImageFile();
  // One mark per key wait: 'C' where WaitingForCommand holds, '-' elsewhere.
  std::string marks;
  RunScript("{Enter}vlastny{Enter}r8{Enter}4{Enter}x", [&marks](headless::WaitKind kind, int) {
    if (kind == headless::WaitKind::Key) marks += WaitingForCommand() ? 'C' : '-';
  });
  // The title, the eight keys of the name, a command, the four keys of the rasters, a command,
  // and the wait after "x" at which the script has run out.
  EXPECT_EQ(marks, "---------C----CC");
  EXPECT_FALSE(WaitingForCommand()) << "the program ended during the wait";
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "platform/keyboard.h"
#include "screen/cursor.h"
#include "screen/layout.h"
#include "tests/cursor_scene.h"
#include "tests/support/harness.h"
#include "tests/support/message_log.h"

namespace {

// The cursor keys that take the cursor from one image pixel to another without touching an
// edge on the way: tens first (Home/End, PageUp/PageDown), then ones.
std::string KeysFromTo(int column, int row, int toColumn, int toRow) {
  std::string keys;
  const auto repeat = [&keys](const char* key, int times) {
    for (int i = 0; i < times; ++i) keys += key;
  };
  const int columns = toColumn - column;
  const int rows = toRow - row;
  repeat(columns < 0 ? "{Home}" : "{End}", std::abs(columns) / 10);
  repeat(columns < 0 ? "{Left}" : "{Right}", std::abs(columns) % 10);
  repeat(rows < 0 ? "{PgUp}" : "{PgDn}", std::abs(rows) / 10);
  repeat(rows < 0 ? "{Up}" : "{Down}", std::abs(rows) % 10);
  return keys;
}

std::string ClickAt(int x, int y) { return "{Click " + std::to_string(x) + "," + std::to_string(y) + "}"; }

// The page at every wait for a key, and the cursor then.
struct Seen {
  std::vector<video::Page> pages;
  std::vector<std::pair<int, int>> cursors;
};

// Runs `command` over the scene with the cursor starting at (256, 255) and the keys of `script`.
template <typename Command>
Seen RunOverScene(const std::string& script, Command command) {
  HeadlessSession session(script);
  FillSceneImage();
  PrepareCursorImages();
  DrawLayout();
  PaintSceneView();
  Seen seen;
  headless::SetWaitObserver([&seen](headless::WaitKind kind, int) {
    if (kind != headless::WaitKind::Key) return;
    seen.pages.push_back(VisiblePage());
    seen.cursors.emplace_back(App().cursorX, App().cursorY);
  });
  command();
  headless::SetWaitObserver({});
  seen.pages.push_back(VisiblePage());
  seen.cursors.emplace_back(App().cursorX, App().cursorY);
  return seen;
}

// A click at a view pixel and the image pixel that the view shows there.
struct ClickCase {
  int line;
  int x, y;
  int column, row;
};
const ClickCase kClickCases[] = {
    {__LINE__, 3, 3, 2, 2},          // the view's top left corner
    {__LINE__, 258, 257, 512, 510},  // its bottom right corner
    {__LINE__, 100, 60, 196, 116},
    {__LINE__, 130, 130, 256, 256},  // the start's own view pixel shows row 256, not 255
    {__LINE__, 131, 130, 258, 256},
};

TEST(MouseTest, AClickInJMovesTheCursorAsTheCursorKeysWould) {
  for (const ClickCase& c : kClickCases) {
    SCOPED_TRACE(c.line);
    const Seen clicked = RunOverScene(ClickAt(c.x, c.y) + "{Enter}", BrightnessCutCommand);
    const std::string keys = KeysFromTo(256, 255, c.column, c.row);
    const Seen typed = RunOverScene(keys + "{Enter}", BrightnessCutCommand);
    ASSERT_EQ(clicked.pages.size(), 3u);
    EXPECT_EQ(clicked.cursors[1], (std::pair{c.column, c.row}));
    EXPECT_EQ(typed.cursors[typed.cursors.size() - 2], (std::pair{c.column, c.row})) << keys;
    // The screen with the cursor there (cross-hair, profiles, markers, fields), and once J ends.
    EXPECT_TRUE(clicked.pages[1] == typed.pages[typed.pages.size() - 2]);
    EXPECT_TRUE(clicked.pages.back() == typed.pages.back());
  }
}

TEST(MouseTest, ClicksInOMarkBothCornersAsTheCursorKeysWould) {
  // The second corner up and to the left of the first, as the keys take it.
  const ClickCase& first = kClickCases[2];
  const ClickCase& second = kClickCases[0];
  const Seen clicked = RunOverScene(
      ClickAt(first.x, first.y) + "{Enter}" + ClickAt(second.x, second.y) + "{Enter}", RegionCommand);
  const AppState byClicks = App();
  const std::string firstKeys = KeysFromTo(256, 255, first.column, first.row);
  const Seen typed = RunOverScene(
      firstKeys + "{Enter}" + KeysFromTo(first.column, first.row, second.column, second.row) + "{Enter}",
      RegionCommand);
  // One wait at the start and one after each key of the first corner.
  const std::size_t firstCornerWait = std::count(firstKeys.begin(), firstKeys.end(), '{');
  EXPECT_EQ(byClicks.regionX1, second.column);
  EXPECT_EQ(byClicks.regionY1, second.row);
  EXPECT_EQ(byClicks.regionX2, first.column);
  EXPECT_EQ(byClicks.regionY2, first.row);
  EXPECT_EQ(App().regionX1, byClicks.regionX1);
  EXPECT_EQ(App().regionY1, byClicks.regionY1);
  EXPECT_EQ(App().regionX2, byClicks.regionX2);
  EXPECT_EQ(App().regionY2, byClicks.regionY2);
  ASSERT_EQ(clicked.pages.size(), 5u);
  // The first corner shown, then the second with its list of rasters, then the lasting marks.
  EXPECT_EQ(typed.cursors[firstCornerWait], (std::pair{first.column, first.row}));
  EXPECT_TRUE(clicked.pages[1] == typed.pages[firstCornerWait]) << "the first corner";
  EXPECT_TRUE(clicked.pages[3] == typed.pages[typed.pages.size() - 2]) << "the second corner";
  EXPECT_TRUE(clicked.pages.back() == typed.pages.back());
}

TEST(MouseTest, AClickBesideTheViewDoesNothing) {
  // Just outside each edge of the view, on its frame, on a profile strip and on the menu.
  const std::string clicks = ClickAt(2, 100) + ClickAt(259, 100) + ClickAt(100, 2) + ClickAt(100, 258) +
                             ClickAt(100, 300) + ClickAt(600, 100) + ClickAt(639, 479);
  const Seen seen = RunOverScene(clicks + "{Enter}", BrightnessCutCommand);
  ASSERT_EQ(seen.pages.size(), 9u);
  for (std::size_t wait = 1; wait + 1 < seen.pages.size(); ++wait) {
    SCOPED_TRACE(wait);
    EXPECT_TRUE(seen.pages[wait] == seen.pages[0]);
    EXPECT_EQ(seen.cursors[wait], (std::pair{256, 255}));
  }
}

TEST(MouseTest, ClicksReachNoPromptAndNoCommand) {
  ScratchDirectory directory;
  directory.WriteFile("vlastny.VLS", std::string(261120, '\0'));
  MessageLog messages;
  // Clicks at the name prompt, the command loop, a number prompt (where an extended key would
  // be refused with a message) and after J has ended: none is seen.
  const std::string click = ClickAt(100, 60);
  const ScriptRun run = RunScript("{Enter}vla" + click + "stny{Enter}" + click + "r" + click + "1" + click +
                                      "6{Enter}4{Enter}j{Enter}" + click + "f" + click + "{Enter}{Enter}",
                                  messages.Observer());
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(App().imageName, "VLASTNY");
  EXPECT_EQ(App().raster1, 16);
  EXPECT_EQ(App().raster2, 4);
  EXPECT_EQ(App().cursorX, 256) << "the click after J did not move the cursor";
  EXPECT_EQ(App().cursorY, 255);
  EXPECT_EQ(messages.Shown(), std::vector<std::string>{});
}

TEST(MouseTest, ClicksWaitInTheKeyQueueOnlyWhileAcceptedAndInOrder) {
  HeadlessSession session;
  PushClick({10, 20});
  EXPECT_EQ(QueuedKeyCount(), 0) << "a click nobody asked for is dropped";

  AcceptClicks(true);
  PushClick({10, 20});
  PushKeyBytes({keys::kExtended, keys::kUp});
  PushClick({30, 40});
  EXPECT_EQ(QueuedKeyCount(), 6);
  EXPECT_EQ(ReadKey(), keys::kExtended);
  EXPECT_EQ(ReadKey(), keys::kClick);
  EXPECT_EQ(TakeClick(), (ScreenPoint{10, 20}));
  // Turning clicks off drops the one still waiting, and only it.
  AcceptClicks(false);
  EXPECT_EQ(QueuedKeyCount(), 2);
  EXPECT_EQ(ReadKey(), keys::kExtended);
  EXPECT_EQ(ReadKey(), keys::kUp);
  EXPECT_EQ(TakeClick(), std::nullopt);

  AcceptClicks(true);
  PushClick({1, 2});
  FlushKeyboard();
  EXPECT_EQ(QueuedKeyCount(), 0);
  EXPECT_EQ(TakeClick(), std::nullopt) << "flushing forgets the place too";
  AcceptClicks(false);
}

}  // namespace

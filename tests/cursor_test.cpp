/*
 * Runs the brightness-cut and region commands on scripted keys in a headless session and checks
 * screen pixels and application state, both at waits inside a command and after it returns. A
 * typical test starts a HeadlessSession with its keys, calls DrawScene, copies the visible page,
 * and then calls the command. That copy has to be taken before the command, because the cross-hair
 * is checked as an XOR over it and the restored view is checked against it. A command runs to its
 * end within one call, so what it shows midway is only reachable through a wait observer installed
 * beforehand. The last tests check the key help and the cursor images on their own, without a
 * command.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "core/app_state.h"
#include "platform/keyboard.h"
#include "screen/cursor.h"
#include "screen/font.h"
#include "screen/graphics.h"
#include "screen/image_view.h"
#include "screen/layout.h"
#include "screen/text_format.h"
#include "tests/cursor_scene.h"
#include "tests/support/harness.h"

namespace {

// At 8 pixels a character the first 50 characters fill x 0..399 when written at x 0. The three
// blanks then start at x 400 and the last comma, character 53 counted from 0, stands at x 424. The
// key help test relies on both positions.
constexpr std::string_view kKeyHelp = "Home , End , PageUp , PageDown , Enter , <- , -> ,   ,";
// The help up to its three blanks; the arrows are drawn into the blanks and after the comma.
constexpr std::string_view kKeyHelpWords = kKeyHelp.substr(0, 50);
constexpr std::string_view kOutOfRange = " Kurzor mimo obrazovku ";

// The main screen over the scene image, with the scene pattern in the view.
void DrawScene() {
  FillSceneImage();
  PrepareCursorImages();
  DrawLayout();
  // Painted last, so the view holds the pattern whatever the layout put there. The pattern does
  // not depend on the image's brightness, so a view check and a level check cannot pass for the
  // same wrong reason.
  PaintSceneView();
}

// Calls `check` with the number of the key wait (1 for the first) at every wait for a key.
void AtEveryKeyWait(std::function<void(int keyWait)> check) {
  // The counter lives in the lambda's own capture, so it starts again from 0 with each installed
  // observer and runs on from wait to wait. Delay waits are passed over without being counted.
  headless::SetWaitObserver([check, keyWait = 0](headless::WaitKind kind, int) mutable {
    if (kind == headless::WaitKind::Key) check(++keyWait);
  });
}

std::string Repeat(std::string_view key, int times) {
  std::string keys;
  for (int i = 0; i < times; ++i) keys += key;
  return keys;
}

// The cursor is shown as J shows it: cross-hair, both profiles with their markers, and the row,
// column and level fields.
void ExpectProfileModeAt(const video::Page& scene, int column, int row, int level) {
  // The scene page must be one taken before the cross-hair was drawn. The strips and the level
  // need no earlier page, as they are worked out from the brightness formula.
  EXPECT_EQ(CrossHairMismatch(scene, column, row), "");
  EXPECT_EQ(RowStripMismatch(row, viewX(column)), "");
  EXPECT_EQ(ColumnStripMismatch(column, viewY(row)), "");
  EXPECT_EQ(TextMismatch(440, 50, IntText(row), 15), "");
  EXPECT_EQ(TextMismatch(440, 60, IntText(column), 15), "");
  EXPECT_EQ(TextMismatch(440, 70, IntText(level), 15), "");
}

TEST(BrightnessCutTest, ShowsCrossHairProfilesAndLevelAtTheStartPosition) {
  HeadlessSession session("{Enter}");
  DrawScene();
  const video::Page scene = VisiblePage();
  int keyWaits = 0;
  AtEveryKeyWait([&](int keyWait) {
    // Copied out of the observer so that the count can be checked after the command. Without that
    // check the test would pass even if no key wait came and none of the expectations ran.
    keyWaits = keyWait;
    // Column 256, row 255: the view pixel (130, 130); the level is the pixel's own.
    EXPECT_EQ(viewX(256), 130);
    EXPECT_EQ(viewY(255), 130);
    ExpectProfileModeAt(scene, 256, 255, SceneBrightness(256, 255));
    EXPECT_EQ(TextMismatch(0, 340, kKeyHelpWords, 10), "");
  });
  BrightnessCutCommand();
  EXPECT_EQ(keyWaits, 1);
}

TEST(BrightnessCutTest, LeavesTheScreenAsItWasExceptTheCursorFields) {
  // Ins and x move nothing and Esc ends the command, so only Right and Down count: (256, 255)
  // becomes (257, 256).
  HeadlessSession session("{Right}{Down}{Ins}x{Esc}");
  DrawScene();
  const video::Page scene = VisiblePage();
  BrightnessCutCommand();
  EXPECT_EQ(App().cursorX, 257);
  EXPECT_EQ(App().cursorY, 256);
  // The rectangle left out holds the row, column and level fields, which keep their last values.
  // The rest of the screen must match the earlier page pixel for pixel.
  EXPECT_EQ(ChangedOutside(scene, 440, 50, 520, 77), "") << "view, strips and prompt line restored";
  EXPECT_EQ(TextMismatch(440, 50, "256", 15), "");
  EXPECT_EQ(TextMismatch(440, 60, "257", 15), "");
  EXPECT_EQ(TextMismatch(440, 70, IntText(SceneBrightness(256, 256)), 15), "");
}

TEST(BrightnessCutTest, ProfilesAndLevelFollowTheCursor) {
  // After each key: the cursor, and the column whose brightness the level shows.
  struct Step {
    int line;
    const char* key;
    int column, row;
    int levelColumn;
  };
  // An odd column shows its left neighbour's level: at (247, 264) that is 230, from column 246,
  // and not column 247's own 235.
  const Step steps[] = {
      {__LINE__, "{Right}", 257, 255, 256},  // odd column: the level of the column to its left
      {__LINE__, "{Right}", 258, 255, 258},  // even column: the cursor pixel's own
      {__LINE__, "{PgDn}", 258, 265, 258},
      {__LINE__, "{Home}", 248, 265, 248},
      {__LINE__, "{F5}", 248, 265, 248},     // an extended key that moves nothing redraws all
      {__LINE__, "{Up}", 248, 264, 248},
      {__LINE__, "{Left}", 247, 264, 246},
  };
  std::string keys;
  for (const Step& step : steps) keys += step.key;
  HeadlessSession session(keys + "{Enter}");
  DrawScene();
  const video::Page scene = VisiblePage();
  AtEveryKeyWait([&](int keyWait) {
    if (keyWait == 1) return;
    // Wait 1 comes before any key and wait 2 follows the first one, hence the offset of 2. With
    // seven steps and the closing Enter there are eight waits, so the last index is 6.
    const Step& step = steps[keyWait - 2];
    SCOPED_TRACE(step.line);
    EXPECT_EQ(App().cursorX, step.column);
    EXPECT_EQ(App().cursorY, step.row);
    ExpectProfileModeAt(scene, step.column, step.row, SceneBrightness(step.levelColumn, step.row));
  });
  BrightnessCutCommand();
}

TEST(BrightnessCutTest, LevelIsZeroForAPixelOutsideTheFilterWindow) {
  HeadlessSession session("{Enter}");
  DrawScene();
  App().filterLow = 100;
  App().filterHigh = 200;
  // The brightness at the start position is (5 * 256 + 3 * 255) % 256 = 253, above the window's
  // upper limit. This guards the test against a change of the scene formula that would bring the
  // pixel inside the window.
  ASSERT_GT(SceneBrightness(256, 255), 200);
  const video::Page scene = VisiblePage();
  AtEveryKeyWait([&](int) { ExpectProfileModeAt(scene, 256, 255, 0); });
  BrightnessCutCommand();
}

TEST(CursorMoveTest, StopsAtTheImageEdgesWithAMessage) {
  struct Case {
    int line;
    int column, row;
    const char* key;
    int endColumn, endRow;
    bool outside;
  };
  // Home, End, PageUp and PageDown move by 10. A move that lands exactly on the edge is an
  // ordinary one: Home from 11 gives 1 silently, while Home from 5 would give -5 and so stops at 1
  // with the message.
  const Case cases[] = {
      {__LINE__, 5, 100, "{Home}", 1, 100, true},
      {__LINE__, 1, 100, "{Left}", 1, 100, true},
      {__LINE__, 11, 100, "{Home}", 1, 100, false},
      {__LINE__, 508, 100, "{End}", 512, 100, true},
      {__LINE__, 512, 100, "{Right}", 512, 100, true},
      {__LINE__, 502, 100, "{End}", 512, 100, false},
      {__LINE__, 100, 5, "{PgUp}", 100, 1, true},
      {__LINE__, 100, 1, "{Up}", 100, 1, true},
      {__LINE__, 100, 505, "{PgDn}", 100, 510, true},
      {__LINE__, 100, 510, "{Down}", 100, 510, true},
      {__LINE__, 100, 500, "{PgDn}", 100, 510, false},
      {__LINE__, 1, 1, "{Ins}", 1, 1, false},
      {__LINE__, 1, 1, "q", 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A new session for each case, holding that case's key and the Enter that ends the command.
    HeadlessSession session(std::string(c.key) + "{Enter}");
    DrawScene();
    App().cursorX = c.column;
    App().cursorY = c.row;
    const video::Page scene = VisiblePage();
    int messages = 0;
    // The message is recognised by its delay of 500 ms, the only moment at which its text can be
    // seen. Key waits are ignored here.
    headless::SetWaitObserver([&](headless::WaitKind kind, int ms) {
      if (kind != headless::WaitKind::Delay) return;
      ++messages;
      EXPECT_EQ(ms, 500);
      EXPECT_EQ(TextMismatch(450, 360, kOutOfRange, 15), "");
      EXPECT_EQ(ViewMismatch(scene), "") << "no cross-hair during the message";
    });
    BrightnessCutCommand();
    EXPECT_EQ(App().cursorX, c.endColumn);
    EXPECT_EQ(App().cursorY, c.endRow);
    EXPECT_EQ(messages, c.outside ? 1 : 0);
  }
}

TEST(CursorMoveTest, AfterTheMessageShowsColumnOneWithItsOwnLevelAndTheKeyHelpAgain) {
  HeadlessSession session("{Home}{Enter}");
  DrawScene();
  App().cursorX = 5;
  App().cursorY = 100;
  const video::Page scene = VisiblePage();
  AtEveryKeyWait([&](int keyWait) {
    // Wait 2 is the first one after the message. Column 1 is odd but has no column to its left, so
    // its own level is expected: (5 + 300) % 256 = 49.
    if (keyWait != 2) return;
    ExpectProfileModeAt(scene, 1, 100, SceneBrightness(1, 100));
    EXPECT_TRUE(AllColour(445, 355, 639, 370, 0)) << "the message is gone";
    EXPECT_EQ(TextMismatch(0, 340, kKeyHelpWords, 10), "");
  });
  BrightnessCutCommand();
}

TEST(CursorMoveTest, DropsKeysTypedDuringTheMessage) {
  HeadlessSession session("{Home}{Enter}");
  DrawScene();
  App().cursorX = 5;
  headless::SetWaitObserver([](headless::WaitKind kind, int) {
    // An extended key is two bytes, the prefix and then the code, so this queues a Right and an
    // Enter. Were they kept, the Right would take the cursor from column 1 to 2.
    if (kind == headless::WaitKind::Delay) PushKeyBytes({keys::kExtended, keys::kRight, keys::kEnter});
  });
  BrightnessCutCommand();
  EXPECT_EQ(App().cursorX, 1) << "the Right typed during the message was dropped";
  EXPECT_EQ(QueuedKeyCount(), 0);
}

// The lines O leaves through a corner: across the whole view in colour 15.
void ExpectCornerLines(int column, int row) {
  // Pixels where the lines cross must be colour 15 too, so these lines replace what lies under
  // them, unlike the XOR cross-hair.
  EXPECT_TRUE(AllColour(3, viewY(row), 258, viewY(row), 15)) << "row " << row;
  EXPECT_TRUE(AllColour(viewX(column), 3, viewX(column), 257, 15)) << "column " << column;
}

TEST(RegionCommandTest, OrdersTheCornersAndListsRastersOfTheTrueSize) {
  // From the first corner (100, 50) to the second; the raster list seen before the second
  // Enter is computed from the distance of the corners, whichever side the second is on.
  struct Case {
    int line;
    std::string secondCornerKeys;
    int x1, y1, x2, y2;
    const char* rasters;
  };
  // A side is the distance of the corners plus one, and the list holds the numbers above 1 that
  // divide both sides. In the third case the columns 89..100 and the rows 50..70 make 12 x 21,
  // whose only common divisor above 1 is 3.
  const Case cases[] = {
      {__LINE__, Repeat("{Up}", 9) + Repeat("{Left}", 9), 91, 41, 100, 50, "2,5,10,"},  // 10 x 10
      {__LINE__, "{PgUp}{End}", 100, 40, 110, 50, "11,"},                             // 11 x 11
      {__LINE__, "{PgDn}{PgDn}{Home}{Left}", 89, 50, 100, 70, "3,"},                  // 12 x 21
      {__LINE__, "{Down}{Right}", 100, 50, 101, 51, "2,"},                            // 2 x 2
      {__LINE__, "{Right}{Right}", 100, 50, 102, 50, ""},                             // 3 x 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The first Enter fixes the corner at (100, 50), the keys after it move the cursor, and the
    // last Enter fixes the second corner.
    HeadlessSession session("{Enter}" + c.secondCornerKeys + "{Enter}");
    DrawScene();
    App().cursorX = 100;
    App().cursorY = 50;
    const video::Page scene = VisiblePage();
    AtEveryKeyWait([&](int) {
      // The flag must be set at every wait, for the first corner as well as the second, and be
      // cleared again once the command returns.
      EXPECT_TRUE(App().selectingRegion);
      EXPECT_TRUE(AllColour(3, 266, 258, 330, 0) && AllColour(267, 3, 331, 257, 0)) << "no profiles";
      EXPECT_EQ(TextMismatch(440, 50, IntText(App().cursorY), 15), "");
      EXPECT_EQ(TextMismatch(440, 60, IntText(App().cursorX), 15), "");
    });
    RegionCommand();
    EXPECT_FALSE(App().selectingRegion);
    EXPECT_EQ(App().regionX1, c.x1);
    EXPECT_EQ(App().regionY1, c.y1);
    EXPECT_EQ(App().regionX2, c.x2);
    EXPECT_EQ(App().regionY2, c.y2);
    EXPECT_EQ(TextMismatch(3, 360, std::string("Mozny raster : ") + c.rasters, 15), "");
    EXPECT_EQ(TextMismatch(440, 80, IntTextWidth(c.x1, 3) + "," + IntTextWidth(c.y1, 3), 15), "");
    EXPECT_EQ(TextMismatch(440, 90, IntTextWidth(c.x2, 3) + "," + IntTextWidth(c.y2, 3), 15), "");
    EXPECT_TRUE(AllColour(0, 336, 530, 349, 0)) << "the prompt line is cleared";
    for (const int column : {c.x1, c.x2})
      for (const int row : {c.y1, c.y2}) ExpectCornerLines(column, row);
    // Apart from the four lines the view is the scene again: the cross-hair is gone.
    const int lineColumns[] = {viewX(c.x1), viewX(c.x2)};
    const int lineRows[] = {viewY(c.y1), viewY(c.y2)};
    int changed = 0;
    for (int y = 3; y <= 257; ++y)
      for (int x = 3; x <= 258; ++x) {
        const bool onLine = x == lineColumns[0] || x == lineColumns[1] || y == lineRows[0] || y == lineRows[1];
        changed += !onLine && Pixel(x, y) != scene[y * video::kWidth + x];
      }
    EXPECT_EQ(changed, 0);
    // The first corner was at column 100 and row 50, so the second is whichever ordered bound
    // differs: with columns 91..100 it is 91. Where both bounds are equal either choice gives the
    // same value.
    EXPECT_EQ(App().cursorX, c.x1 == 100 ? c.x2 : c.x1) << "the cursor stays at the second corner";
    EXPECT_EQ(App().cursorY, c.y1 == 50 ? c.y2 : c.y1);
  }
}

TEST(RegionCommandTest, TheRasterLineChangesOnlyAfterTheFirstMoveOfTheSecondCorner) {
  HeadlessSession session("{Enter}{Right}{Enter}");
  DrawScene();
  gfx::SetColor(15);
  gfx::OutTextXY(3, 360, "Mozny raster : 4,");
  AtEveryKeyWait([&](int keyWait) {
    SCOPED_TRACE(keyWait);
    // Waits 1 and 2 come before the first move of the second corner; the move to 2 x 1 pixels
    // then lists no raster.
    if (keyWait < 3) {
      EXPECT_EQ(TextMismatch(3, 360, "Mozny raster : 4,", 15), "");
    } else {
      EXPECT_EQ(TextMismatch(3, 360, "Mozny raster : ", 15), "");
      // The 15 characters of the heading, written from x 3, end at x 122, so the old "4," would
      // show from x 123 on.
      EXPECT_TRUE(AllColour(123, 360, 639, 370, 0)) << "the rest of the line is cleared";
    }
  });
  RegionCommand();
}

TEST(RegionCommandTest, ConfirmingTwiceInPlaceGivesOnePixelAndKeepsTheRasterLine) {
  // Esc confirms a corner just as Enter does. The cursor never moves, so the raster line written
  // beforehand has to survive.
  for (const char* keys : {"{Enter}{Enter}", "{Esc}{Esc}", "{Enter}{Esc}"}) {
    SCOPED_TRACE(keys);
    HeadlessSession session(keys);
    DrawScene();
    gfx::SetColor(15);
    gfx::OutTextXY(3, 360, "Mozny raster : 2,4,8,");
    RegionCommand();
    EXPECT_EQ(App().regionX1, 256);
    EXPECT_EQ(App().regionX2, 256);
    EXPECT_EQ(App().regionY1, 255);
    EXPECT_EQ(App().regionY2, 255);
    EXPECT_EQ(TextMismatch(3, 360, "Mozny raster : 2,4,8,", 15), "");
    EXPECT_EQ(TextMismatch(440, 80, "256,255", 15), "");
    EXPECT_EQ(TextMismatch(440, 90, "256,255", 15), "");
    ExpectCornerLines(256, 255);
  }
}

TEST(RegionCommandTest, MovesPastTheEdgeAreStoppedInBothLoops) {
  // From (5, 4) Home stops at column 1 with a message and Enter fixes (1, 4). Right goes to column
  // 2, PageUp stops at row 1 with the second message, and the corners are then ordered to (1, 1)
  // and (2, 4).
  HeadlessSession session("{Home}{Enter}{Right}{PgUp}{Enter}");
  DrawScene();
  App().cursorX = 5;
  App().cursorY = 4;
  int messages = 0;
  headless::SetWaitObserver([&](headless::WaitKind kind, int) {
    if (kind == headless::WaitKind::Delay) messages += TextMismatch(450, 360, kOutOfRange, 15).empty();
  });
  RegionCommand();
  EXPECT_EQ(messages, 2);
  EXPECT_EQ(App().regionX1, 1);
  EXPECT_EQ(App().regionY1, 1);
  EXPECT_EQ(App().regionX2, 2);
  EXPECT_EQ(App().regionY2, 4);
  // The message's key help leaves colour 10, in which the raster list is then written.
  EXPECT_EQ(TextMismatch(3, 360, "Mozny raster : 2,", 10), "") << "2 x 4 after the PageUp";
}

// The pixels of a vertical character: its glyph turned a quarter turn counter-clockwise in the
// cell whose top left is (x, y), in colour 10, are set on the expected map.
void AddVerticalGlyph(bool (&expected)[15][64], int x, int y, char character) {
  const Glyph& glyph = GlyphOf(static_cast<std::uint8_t>(character));
  // Bit 7 is a glyph row's leftmost pixel. Glyph rows run rightwards on the screen and glyph
  // columns upwards, so the left edge lands at the bottom, y + 7. The map's origin is the screen
  // point (400, 335) and nothing checks the bounds, so the whole cell must lie within x 400..463
  // and y 335..349.
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column)
      if ((glyph[row] >> (7 - column)) & 1) expected[y + 7 - column - 335][x + row - 400] = true;
}

TEST(KeyHelpTest, WritesTheKeysWithADownAndAnUpArrowAndLeavesItsDrawingState) {
  HeadlessSession session;
  gfx::SetFillPattern(gfx::kSolidFill, 7);
  gfx::Bar(0, 336, 530, 349);
  // This square is painted in colour 7 now, so that painting it again after the help shows which
  // fill was left behind.
  gfx::Bar(100, 400, 107, 407);
  ShowKeyHelp();
  EXPECT_EQ(TextMismatch(0, 340, kKeyHelpWords, 10), "");
  EXPECT_EQ(TextMismatch(424, 340, ",", 10), "");
  EXPECT_EQ(CountColour(0, 336, 530, 349, 7), 0) << "the old text is cleared";

  // x 400..463, y 335..349: the three blanks, the comma and the space after it.
  bool expected[15][64] = {};
  // Turned this way '<' points down and '>' points up, and each '-' becomes a shaft. The cells of
  // head and shaft overlap by three rows, and pixels are only ever set, so the map holds the union
  // of both glyphs.
  AddVerticalGlyph(expected, 415, 342, '<');
  AddVerticalGlyph(expected, 415, 337, '-');
  AddVerticalGlyph(expected, 450, 335, '>');
  AddVerticalGlyph(expected, 450, 340, '-');
  int arrowPixels = 0;
  for (int y = 335; y <= 349; ++y)
    for (int x = 400; x <= 463; ++x) {
      if (x >= 424 && x <= 431) continue;  // the comma
      const bool set = expected[y - 335][x - 400];
      arrowPixels += set;
      EXPECT_EQ(Pixel(x, y), set ? 10 : 0) << "(" << x << "," << y << ")";
      if (set) {
        EXPECT_TRUE((x >= 415 && x <= 422 && y >= 337) || (x >= 450 && x <= 457 && y <= 347));
      }
    }
  // Blank glyphs would make the map and the screen agree while no arrow is drawn.
  EXPECT_GT(arrowPixels, 0);

  EXPECT_EQ(gfx::GetColor(), 10);
  gfx::Bar(100, 400, 107, 407);
  EXPECT_TRUE(AllColour(100, 400, 107, 407, 0)) << "the fill left behind paints colour 0";
  gfx::OutTextXY(200, 400, "Ab");
  EXPECT_EQ(TextMismatch(200, 400, "Ab", 10), "") << "horizontal text again";
}

TEST(CursorImagesTest, AreMadeOnTheUnseenPageAndShowNothing) {
  HeadlessSession session;
  PaintSceneView();
  const video::Page before = VisiblePage();
  PrepareCursorImages();
  EXPECT_TRUE(VisiblePage() == before) << "the visible page is untouched";
  // An assertion that stops at the first bad pixel, since an expectation could report every pixel
  // of the page.
  for (const std::uint8_t pixel : video::Vram().pages[1]) ASSERT_EQ(pixel, 0) << "page 1 is cleared";
  gfx::PutPixel(600, 400, 9);
  EXPECT_EQ(Pixel(600, 400), 9) << "drawing goes to the visible page again";
  ReleaseCursorImages();
  // A second release straight after the first must do no harm.
  ReleaseCursorImages();
}

}  // namespace

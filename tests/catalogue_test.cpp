/*
 * Runs ShowCatalogue in headless sessions with scripted keys and checks, pixel by pixel, what was
 * on screen at the waits for a key. A test puts files into the scratch directory, starts a
 * HeadlessSession with its keys, creates WaitScreens before the call so that the waits are
 * recorded, and afterwards asks for the key waits. WaitScreens::Show brings a recorded screen back
 * for the pixel helpers, so checks of the final screen have to come before the first Show.
 */
#include "app/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "screen/graphics.h"
#include "tests/support/harness.h"
#include "tests/support/wait_screens.h"

namespace {

using headless::WaitKind;

// Differs from the 12 of the names, the 15 of the heading and the 5 of the background, so a frame
// in this colour can only have taken it from SetColor.
constexpr int kStartColour = 7;

// The zero padding makes alphabetical order equal numerical order up to 99: 7 gives "F07.VLS",
// which sorts before "F10.VLS".
std::string FileName(int k) {
  char name[16];
  std::snprintf(name, sizeof name, "F%02d.VLS", k);
  return name;
}

bool OutlineIs(int x1, int y1, int x2, int y2, int colour) {
  return AllColour(x1, y1, x2, y1, colour) && AllColour(x1, y2, x2, y2, colour) &&
         AllColour(x1, y1, x1, y2, colour) && AllColour(x2, y1, x2, y2, colour);
}

// Places run down a column of five, then 100 pixels to the right: place 7 is at x 110, y 426.
int PlaceX(int i) { return 10 + 100 * (i / 5); }
int PlaceY(int i) { return 400 + 13 * (i % 5); }

// Empty when the page shows exactly these names at the first places of the grid in colour 12
// and nothing in colour 12 at the other places.
std::string PageMismatch(const std::vector<std::string>& names) {
  // All 31 places are visited, so a name too many is found as well as a missing one. Place 30
  // starts at x 610, and its strip is cut at kMaxX - 1 to keep off the frame, which is itself in
  // colour 12 on a second listing.
  for (int i = 0; i < 31; ++i) {
    const int x = PlaceX(i), y = PlaceY(i);
    if (i < static_cast<int>(names.size())) {
      const std::string mismatch = TextMismatch(x, y, names[i], 12);
      if (!mismatch.empty()) return "name " + std::to_string(i) + ": " + mismatch;
    } else if (CountColour(x, y, std::min(x + 99, gfx::kMaxX - 1), y + 7, 12) != 0) {
      return "place " + std::to_string(i) + " is not empty";
    }
  }
  return {};
}

class CatalogueTest : public ::testing::Test {
 protected:
  void MakeFiles(int count) {
    for (int k = 0; k < count; ++k) directory_.WriteFile(FileName(k), "");
  }
  // Empties the directory, then makes `count` files.
  void ReplaceFiles(int count) {
    // The paths are collected first because removing entries during the iteration leaves it
    // unspecified what the iterator still returns.
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(directory_.Path())) entries.push_back(entry.path());
    for (const auto& path : entries) std::filesystem::remove_all(path);
    MakeFiles(count);
  }
  ScratchDirectory directory_;
};

TEST_F(CatalogueTest, ShowsThirtyOneNamesAPageWithAKeyAfterEachPage) {
  std::vector<std::string> all;
  for (int k = 0; k < 32; ++k) all.push_back(FileName(k));
  const auto names = [&](int first, int count) {
    return std::vector<std::string>(all.begin() + first, all.begin() + first + count);
  };
  struct Case {
    int line;
    int files;
    std::vector<std::vector<std::string>> pages;
  };
  const Case cases[] = {
      {__LINE__, 0, {{}}},
      {__LINE__, 30, {names(0, 30)}},
      // The 31st name fills the page; the next page is empty but still waits for its key.
      {__LINE__, 31, {names(0, 31), {}}},
      {__LINE__, 32, {names(0, 31), names(31, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ReplaceFiles(c.files);
    // One x answers the wait of each page. The Z must still be unread afterwards, which shows that
    // the listing took exactly one key a page.
    HeadlessSession session(std::string(c.pages.size(), 'x') + "Z");
    // Colour 5 everywhere tells a cleared area from an untouched one; rows 379 and 471 must keep
    // it.
    gfx::SetFillPattern(gfx::kSolidFill, 5);
    gfx::Bar(0, 0, gfx::kMaxX, gfx::kMaxY);
    gfx::SetColor(kStartColour);
    WaitScreens screens;
    ShowCatalogue();

    EXPECT_TRUE(AllColour(0, 380, gfx::kMaxX, 470, 0)) << "the area is cleared at the end";
    EXPECT_TRUE(AllColour(0, 379, gfx::kMaxX, 379, 5));
    EXPECT_TRUE(AllColour(0, 471, gfx::kMaxX, 471, 5));
    EXPECT_EQ(gfx::GetColor(), 12);
    EXPECT_EQ(ReadKey(), 'Z');

    const auto waits = screens.Of(WaitKind::Key);
    // The ReadKey above waited too, hence the one extra.
    ASSERT_EQ(waits.size(), c.pages.size() + 1) << "a wait for each page, then the Z";
    for (std::size_t page = 0; page < c.pages.size(); ++page) {
      SCOPED_TRACE(page);
      WaitScreens::Show(*waits[page]);
      EXPECT_TRUE(OutlineIs(0, 380, gfx::kMaxX, 470, kStartColour));
      EXPECT_EQ(PageMismatch(c.pages[page]), "");
      if (page == 0) {
        EXPECT_EQ(TextMismatch(10, 385, "Subory", 15), "");
      } else {
        EXPECT_EQ(CountColour(1, 381, 638, 469, 15), 0) << "a new page starts without the heading";
      }
      EXPECT_EQ(CountColour(1, 381, 638, 469, 5), 0) << "the inside was cleared";
    }
  }
}

TEST_F(CatalogueTest, ListsEveryEntryEndingInVlsAsAtMostTwelvePrintableCharacters) {
  std::filesystem::create_directory("DIR.vls");
  for (const char* name : {"a.VLS", "ABCDEFGHIJKLMNOP.VLS", "caf\xC3\xA9.vls", "b.PCX", "VLS", "c.VLS.bak"})
    directory_.WriteFile(name, "");
  HeadlessSession session("x");
  WaitScreens screens;
  ShowCatalogue();
  const auto waits = screens.Of(WaitKind::Key);
  ASSERT_EQ(waits.size(), 1u);
  WaitScreens::Show(*waits[0]);
  // Names are in byte order, capitals before small letters. The long name is cut after twelve
  // characters, and the two UTF-8 bytes of the accented letter give two question marks.
  EXPECT_EQ(PageMismatch({"ABCDEFGHIJKL", "DIR.vls", "a.VLS", "caf??.vls"}), "");
}

TEST_F(CatalogueTest, ExtendedKeysCloseItWhole) {
  struct Case {
    int line;
    int files;
    const char* keys;
  };
  const Case cases[] = {
      {__LINE__, 0, "{Down}"},
      {__LINE__, 0, "{F12}"},
      {__LINE__, 31, "{PgDn}{F1}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ReplaceFiles(c.files);
    HeadlessSession session(std::string(c.keys) + "Z");
    ShowCatalogue();
    // Had the listing taken just the first half of an extended key, this would return its scan
    // code instead of Z.
    EXPECT_EQ(ReadKey(), 'Z') << "no scan code is left for the command loop";
    EXPECT_TRUE(AllColour(0, 380, gfx::kMaxX, 470, 0));
  }
}

TEST_F(CatalogueTest, SecondListingFramesInTheColourTheFirstLeft) {
  MakeFiles(1);
  HeadlessSession session("xy");
  gfx::SetColor(kStartColour);
  WaitScreens screens;
  ShowCatalogue();
  ShowCatalogue();
  const auto waits = screens.Of(WaitKind::Key);
  ASSERT_EQ(waits.size(), 2u);
  WaitScreens::Show(*waits[0]);
  EXPECT_TRUE(OutlineIs(0, 380, gfx::kMaxX, 470, kStartColour));
  WaitScreens::Show(*waits[1]);
  EXPECT_TRUE(OutlineIs(0, 380, gfx::kMaxX, 470, 12));
  EXPECT_EQ(PageMismatch({FileName(0)}), "");
}

}  // namespace

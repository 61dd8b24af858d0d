#include "analysis/listing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/result_file.h"
#include "screen/font.h"
#include "screen/graphics.h"
#include "tests/support/harness.h"

namespace {

// Record k of a test file: the logarithms of the whole numbers k + 2 and 3k + 5, as a
// measurement writes them, so that a measurement may be appended after them.
ResultRecord NumberedRecord(int k) { return {std::log(k + 2.0), std::log(3 * k + 5.0)}; }

std::string EntryText(int k) {
  char text[64];
  std::snprintf(text, sizeof text, "%.5f,%.5f", std::log(k + 2.0), std::log(3 * k + 5.0));
  return text;
}

int EntryX(int place) { return 30 + 150 * (place / 5); }
int EntryY(int place) { return 403 + 13 * (place % 5); }

int GlyphPixels(const std::string& text) {
  int count = 0;
  for (char c : text)
    for (std::uint8_t row : GlyphOf(static_cast<std::uint8_t>(c))) count += __builtin_popcount(row);
  return count;
}

// The page on screen as "first-last" record numbers; "?" when the entry area holds anything but
// consecutive records from place 0 on.
std::string ShownPage(int records) {
  int first = 0;
  while (first < records && !TextMismatch(EntryX(0), EntryY(0), EntryText(first), 11).empty()) ++first;
  if (first == records) return "?";
  int shown = 0;
  int pixels = 0;
  while (shown < 20 && first + shown < records &&
         TextMismatch(EntryX(shown), EntryY(shown), EntryText(first + shown), 11).empty())
    pixels += GlyphPixels(EntryText(first + shown++));
  if (CountColour(1, 395, 638, 469, 11) != pixels) return "?";
  return std::to_string(first) + "-" + std::to_string(first + shown - 1);
}

std::string ShownMessage(int ms) {
  for (const char* text : {"Koniec suboru", "Zaciatok suboru", "Nespravny prikaz", "Prazdny datovy subor"})
    if (TextMismatch(450, 360, text, 15).empty()) return std::string(text) + "/" + std::to_string(ms);
  return "?/" + std::to_string(ms);
}

// A headless session with OBRAZ1.DAT of `records` numbered records as the current result file,
// positioned at its end as a selection leaves it. Records what the screen shows at every wait:
// the page at each key wait, the message at each delay.
class ListingSession {
 public:
  ListingSession(int records, std::string_view keys) : session_(keys) {
    std::ofstream file("OBRAZ1.DAT", std::ios::binary | std::ios::trunc);
    for (int k = 0; k < records; ++k) {
      const ResultRecordBytes bytes = EncodeResultRecord(NumberedRecord(k));
      file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    file.close();
    OpenResultFile("OBRAZ1.DAT");
    App().resultFileName = "OBRAZ1.DAT";
    App().resultFileOpen = true;
    headless::SetWaitObserver([this, records](headless::WaitKind kind, int ms) {
      seen.push_back(kind == headless::WaitKind::Key ? ShownPage(records) : ShownMessage(ms));
    });
  }
  std::vector<std::string> seen;

 private:
  HeadlessSession session_;
};

class ListingTest : public ::testing::Test {
 protected:
  ScratchDirectory directory_;
};

TEST_F(ListingTest, PagesTwentyRecordsAtATime) {
  struct Case {
    int line;
    int records;
    const char* keys;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      // One measurement: both entries in the first column; no page after or before it.
      {__LINE__, 2, "{PgDn}{PgUp}{Esc}", {"0-1", "Koniec suboru/500", "0-1", "Zaciatok suboru/500", "0-1"}},
      {__LINE__, 20, "{PgDn}{PgUp}{Esc}", {"0-19", "Koniec suboru/500", "0-19", "Zaciatok suboru/500", "0-19"}},
      // A short last page: back from position 26 is record 0.
      {__LINE__, 26, "{PgDn}{PgDn}{PgUp}{Esc}", {"0-19", "20-25", "Koniec suboru/500", "20-25", "0-19"}},
      // PageUp goes back 40 from behind the page shown: from 46 to 6, from 26 to 0.
      {__LINE__, 46, "{PgDn}{PgDn}{PgUp}{PgUp}{PgUp}{Esc}",
       {"0-19", "20-39", "40-45", "6-25", "0-19", "Zaciatok suboru/500", "0-19"}},
      {__LINE__, 2, "x{Up}{Enter}{Esc}",
       {"0-1", "Nespravny prikaz/500", "0-1", "Nespravny prikaz/500", "0-1", "Nespravny prikaz/500", "0-1"}},
      // Only the second code of an extended key counts, and an ordinary key with the code of
      // PageDown ('Q' is 81) pages like it; Esc as a second code ends the listing.
      {__LINE__, 26, "Q{Ext 27}", {"0-19", "20-25"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ListingSession listing(c.records, c.keys);
    gfx::SetColor(13);
    ShowListing();
    EXPECT_EQ(listing.seen, c.seen);
    EXPECT_TRUE(AllColour(0, 380, 639, 470, 0)) << "the band is cleared at the end";
    EXPECT_EQ(ResultFilePosition(), c.records) << "the file is left at its end";
    EXPECT_EQ(gfx::GetColor(), 11);
  }
}

TEST_F(ListingTest, FramesTheBandInTheColourFoundAndTitlesItWithTheFileName) {
  ListingSession listing(26, "{Esc}");
  bool checked = false;
  headless::SetWaitObserver([&](headless::WaitKind, int) {
    checked = true;
    for (int x : {0, 320, 639}) {
      EXPECT_EQ(Pixel(x, 380), 13);
      EXPECT_EQ(Pixel(x, 470), 13);
    }
    for (int y : {380, 420, 470}) {
      EXPECT_EQ(Pixel(0, y), 13);
      EXPECT_EQ(Pixel(639, y), 13);
    }
    EXPECT_EQ(TextMismatch(30, 385, "OBRAZ1.DAT(lnR,lnN)", 15), "");
    EXPECT_EQ(TextMismatch(415, 385, "ESC , PageUp , PageDown", 15), "");
    EXPECT_EQ(TextMismatch(30, 455, EntryText(4), 11), "") << "entry 4 at the foot of the first column";
    EXPECT_EQ(TextMismatch(180, 403, EntryText(5), 11), "") << "entry 5 at the top of the second";
    EXPECT_EQ(TextMismatch(480, 455, EntryText(19), 11), "");
  });
  gfx::SetColor(13);
  ShowListing();
  EXPECT_TRUE(checked);
}

TEST_F(ListingTest, AfterEscTheNextRecordIsAppendedAndAListingStartsAgainAtRecordZero) {
  ListingSession listing(26, "{PgDn}{Esc}{Esc}");
  ShowListing();
  AppendResultPairToOpenFile(NumberedRecord(26), NumberedRecord(27));
  EXPECT_EQ(ResultRecordCount(), 28);
  SeekResultFile(26);
  const std::vector<ResultRecord> appended = ReadResultRecords(5);
  ASSERT_EQ(appended.size(), 2u);
  EXPECT_EQ(EncodeResultRecord(appended[0]), EncodeResultRecord(NumberedRecord(26)));
  EXPECT_EQ(EncodeResultRecord(appended[1]), EncodeResultRecord(NumberedRecord(27)));
  listing.seen.clear();
  ShowListing();
  EXPECT_EQ(listing.seen, std::vector<std::string>{"0-19"});
  EXPECT_EQ(ResultFilePosition(), 28);
}

TEST_F(ListingTest, EmptyFileGivesOnlyItsMessage) {
  // No key is scripted: a key read would end the program.
  ListingSession listing(0, "");
  ShowListing();
  EXPECT_EQ(listing.seen, std::vector<std::string>{"Prazdny datovy subor/500"});
  EXPECT_TRUE(AllColour(0, 371, 639, 479, 0)) << "nothing drawn in the band";
}

}  // namespace

#include "analysis/listing.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/result_file.h"
#include "platform/keyboard.h"
#include "screen/graphics.h"
#include "screen/layout.h"
#include "screen/message_lines.h"
#include "screen/text_format.h"

namespace {

constexpr int kEntriesPerPage = 20;
constexpr int kEntriesPerColumn = 5;
constexpr int kEntryColour = 11;
// Inside the band's frame, below the heading: where the records of a page stand.
constexpr gfx::Box kRecordArea{kBand.x1 + 1, 395, kBand.x2 - 1, kBand.y2 - 1};

void ClearBand() {
  gfx::SetFillPattern(gfx::kEmptyFill, 0);
  gfx::Bar(kBand);
}

void DrawBand() {
  ClearBand();
  gfx::Rectangle(kBand);  // in the colour the command found
  gfx::SetColor(15);
  gfx::OutTextXY(30, 385, App().resultFileName + "(lnR,lnN)");
  gfx::OutTextXY(415, 385, "ESC , PageUp , PageDown");
  gfx::SetColor(kEntryColour);
}

// Shows up to 20 records from the file position on, which then stands behind the last one.
void ShowPage() {
  gfx::SetFillPattern(gfx::kEmptyFill, 0);
  gfx::Bar(kRecordArea);
  const std::vector<ResultRecord> page = ReadResultRecords(kEntriesPerPage);
  for (int k = 0; k < static_cast<int>(page.size()); ++k) {
    const ResultRecord& record = page[k];
    const int x = 30 + 150 * (k / kEntriesPerColumn);
    const int y = 403 + 13 * (k % kEntriesPerColumn);
    gfx::OutTextXY(x, y, RealText(record.lnR, 1, 5) + "," + RealText(record.lnN, 1, 5));
  }
}

// The code of the next key; for an extended key its second code. An ordinary key whose code
// equals a scan code ('Q' is 81, 'I' is 73) therefore pages like PageDown or PageUp, as it
// always has.
std::uint8_t ReadListingKey() { return ReadWholeKey().code; }

}  // namespace

void ShowListing() {
  if (ResultRecordCount() == 0) return ShowMessage("Prazdny datovy subor", kMessageMs);
  DrawBand();
  SeekResultFile(0);
  ShowPage();
  for (;;) {
    gfx::SetColor(kEntryColour);
    const std::uint8_t key = ReadListingKey();
    const std::int64_t position = ResultFilePosition();
    if (key == keys::kEsc) {
      ClearBand();
      SeekResultFile(ResultRecordCount());
      FlushKeyboard();
      return;
    }
    if (key == keys::kPageDown) {
      if (position == ResultRecordCount()) ShowMessage("Koniec suboru", kMessageMs);
      else ShowPage();
    } else if (key == keys::kPageUp) {
      if (position <= kEntriesPerPage) {
        ShowMessage("Zaciatok suboru", kMessageMs);
      } else {
        // Back 40 from the position behind the page shown: the page before it, or after a
        // short last page the 20 records that begin 40 before its end.
        SeekResultFile(position < 2 * kEntriesPerPage ? 0 : position - 2 * kEntriesPerPage);
        ShowPage();
      }
    } else {
      ShowMessage("Nespravny prikaz", kMessageMs);
    }
  }
}

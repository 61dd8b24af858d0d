#include "screen/full_resolution.h"

#include <algorithm>

#include "core/app_state.h"
#include "image/image_store.h"
#include "screen/image_view.h"
#include "screen/layout.h"

namespace {

// Where the cursor stood before X brought it into the part shown, and where X put it: X again
// puts it back where the user had it, unless the user has moved it meanwhile.
struct BroughtCursor {
  bool brought = false;
  int userColumn = 0, userRow = 0;
  int placedColumn = 0, placedRow = 0;
} broughtCursor;

bool RegionIsWholeImage(const AppState& app) {
  return app.regionX1 == 1 && app.regionY1 == 1 && app.regionX2 == kImageColumns && app.regionY2 == kImageRows;
}

// The first of `shown` neighbouring positions of 1..size centred on `centre`: the centre stands
// at offset shown / 2, as the start cursor (256, 255) stands in the middle of the view.
int FirstShown(int centre, int shown, int size) { return std::clamp(centre - shown / 2, 1, size - shown + 1); }

}  // namespace

void FullResolutionCommand() {
  AppState& app = App();
  app.fullResolution = !app.fullResolution;
  if (app.fullResolution) {
    const bool onCursor = RegionIsWholeImage(app);
    const int centreColumn = onCursor ? app.cursorX : (app.regionX1 + app.regionX2) / 2;
    const int centreRow = onCursor ? app.cursorY : (app.regionY1 + app.regionY2) / 2;
    app.viewColumn1 = FirstShown(centreColumn, kViewColumns, kImageColumns);
    app.viewRow1 = FirstShown(centreRow, kViewRows, kImageRows);
    const ViewSpan columns = ViewColumns(), rows = ViewRows();
    broughtCursor = {false, app.cursorX, app.cursorY, std::clamp(app.cursorX, columns.first, columns.last),
                     std::clamp(app.cursorY, rows.first, rows.last)};
    broughtCursor.brought = broughtCursor.placedColumn != app.cursorX || broughtCursor.placedRow != app.cursorY;
    app.cursorX = broughtCursor.placedColumn;
    app.cursorY = broughtCursor.placedRow;
  } else if (broughtCursor.brought && app.cursorX == broughtCursor.placedColumn && app.cursorY == broughtCursor.placedRow) {
    app.cursorX = broughtCursor.userColumn;
    app.cursorY = broughtCursor.userRow;
  }
  if (!app.fullResolution) broughtCursor.brought = false;
  DrawImage();
}

#include "analysis/measure.h"

#include <algorithm>
#include <cmath>

#include "analysis/box_count.h"
#include "core/app_state.h"
#include "core/result_file.h"
#include "measure/log_log_fit.h"
#include "screen/fields.h"
#include "screen/layout.h"
#include "screen/message_lines.h"
#include "screen/prompts.h"

namespace {

constexpr int kLargestRaster = 256;
constexpr const char* kForeignResultFile = "!! Zly format .DAT !!";

}  // namespace

void SetRasters() {
  AppState& app = App();
  const int first = PromptNumber(kPromptAt.x, kPromptAt.y, 0, kLargestRaster, "Prvy  raster : ");
  // Copied now because the second prompt reports its outcome in the same field.
  const bool firstAccepted = app.InputAccepted;
  const int second = PromptNumber(kPromptAt.x, kPromptAt.y, 0, kLargestRaster, "Druhy raster : ");
  const bool secondAccepted = app.InputAccepted;
  if (first == 0 || second == 0 || !firstAccepted || !secondAccepted) {
    app.raster1 = app.lastRaster1;
    app.raster2 = app.lastRaster2;
  } else {
    // Entering 8 and then 32 gives raster1 = 32 and raster2 = 8.
    app.raster1 = std::max(first, second);
    app.raster2 = std::min(first, second);
    app.lastRaster1 = app.raster1;
    app.lastRaster2 = app.raster2;
  }
  ShowRasters();
}

void MeasureDimension() {
  AppState& app = App();
  const measure::WindowMask mask = FilterWindowMask();
  app.count1 = CountBoxes(mask, app.raster1);
  app.count2 = CountBoxes(mask, app.raster2);
  if (app.count1 == 0 || app.count2 == 0) return ShowMessage("Pocet stvorcov = 0", kMessageMs);
  // With one raster twice the slope has no run (ln 1 = 0): there is no dimension to show or
  // record.
  if (app.raster1 == app.raster2) return ShowMessage("Rovnake rastre", kMessageMs);
  // The dereference relies on the checks above, which leave non-zero counts and different rasters.
  // Rasters 32 and 8 with counts 10 and 160 give ln 16 / ln 4 = 2.
  app.dimension = *measure::PairDimension({app.raster1, app.count1}, {app.raster2, app.count2});
  ShowResults();
  AppendResults();
}

void AppendResults() {
  const AppState& app = App();
  const bool appended =
      AppendResultPairToOpenFile({std::log(static_cast<double>(app.raster1)), std::log(static_cast<double>(app.count1))},
                                 {std::log(static_cast<double>(app.raster2)), std::log(static_cast<double>(app.count2))});
  // A file of the image's .DAT name that holds anything but measurements (a text, a picture)
  // is somebody's file: it is never written into. The panel still shows the measurement.
  if (!appended) ShowMessage(kForeignResultFile, kFileMessageMs);
}

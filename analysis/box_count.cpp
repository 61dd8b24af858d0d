#include "analysis/box_count.h"

#include <algorithm>
#include <cassert>

#include "analysis/counting_status.h"
#include "analysis/store_mask.h"
#include "core/app_state.h"
#include "platform/backend.h"
#include "screen/message_lines.h"

namespace {

// Pixels counted between two looks at the status line and the clock: a few slices across the
// image, each some microseconds of work (a fraction of a frame even on a slow machine).
constexpr int kSlicePixels = 1 << 16;

measure::Region CurrentRegion() {
  const AppState& app = App();
  return {app.regionX1, app.regionY1, app.regionX2, app.regionY2};
}

}  // namespace

BoxGrid BoxGridFor(int raster) {
  assert(raster >= 1);
  return measure::SeedGridFor(CurrentRegion(), raster);
}

measure::WindowMask FilterWindowMask() { return StoreWindowMask({App().filterLow, App().filterHigh}); }

std::int32_t CountBoxes(int raster) { return CountBoxes(FilterWindowMask(), raster); }

std::int32_t CountBoxes(const measure::WindowMask& mask, int raster) {
  return CountBoxes(mask, raster, [](int) { platform::PresentIfDue(); });
}

std::int32_t CountBoxes(const measure::WindowMask& mask, int raster, const CountingPresent& present) {
  assert(raster >= 1);
  const measure::Region region = CurrentRegion();
  const BoxGrid grid = BoxGridFor(raster);
  const std::int64_t columnPixels = std::max<std::int64_t>(1, std::int64_t{grid.rows} * raster * raster);
  const int slice = static_cast<int>(std::max<std::int64_t>(1, kSlicePixels / columnPixels));
  std::int64_t count = 0;
  FlickerLeft shown = FlickerLeft::Nothing;
  for (int first = 0; first < grid.columns; first += slice) {
    const int end = std::min(grid.columns, first + slice);
    count += measure::CountSeedBoxColumns(mask, region, raster, first, end);
    // The line is drawn only when what the flicker has left there changes.
    const FlickerLeft left = FlickerAfterColumns(end, grid.rows);
    if (left != shown) {
      ShowStatus(left == FlickerLeft::Word ? "Pocitam" : "");
      shown = left;
    }
    present(end);
  }
  ShowStatus("");
  return static_cast<std::int32_t>(count);
}

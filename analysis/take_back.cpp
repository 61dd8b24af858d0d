#include "analysis/take_back.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "core/app_state.h"
#include "core/result_file.h"
#include "core/result_take_back.h"
#include "measure/log_log_fit.h"
#include "platform/ending_signals.h"
#include "platform/keyboard.h"
#include "platform/program_end.h"
#include "screen/fields.h"
#include "screen/graphics.h"
#include "screen/layout.h"
#include "screen/message_lines.h"

namespace {

constexpr int kQuestionColour = 12;  // the colour of the number prompts
constexpr const char* kQuestion = "Zmazat posledne meranie? (A/N)";
constexpr const char* kNothingToTakeBack = "Ziadne meranie";
constexpr const char* kTakenBack = "Meranie zmazane";

// Asks the question on the prompt line and reads one whole key; true for A.
bool Confirmed() {
  gfx::SetFillPattern(gfx::kEmptyFill, 0);
  gfx::Bar(kPromptLine);
  gfx::SetColor(kQuestionColour);
  gfx::OutTextXY(kPromptAt, kQuestion);
  const WholeKey key = ReadWholeKey();
  ClearPromptLine();
  return !key.extended && UpperCase(key.code) == 'A';
}

// The raster or the count whose logarithm a record holds, when it is one that a measurement
// can have given.
std::optional<std::int64_t> WholeNumberOf(double logarithm, double largest) {
  if (!(logarithm >= 0 && logarithm <= std::log(largest))) return std::nullopt;
  return std::llround(std::exp(logarithm));
}

// The results panel as the V command that wrote the pair showed it: its counts and its
// dimension, from the same whole numbers. A pair that no measurement can have written (a file
// of another origin) empties the panel.
void ShowMeasurement(const std::optional<ResultPair>& pair) {
  AppState& app = App();
  app.count1 = app.count2 = 0;
  app.dimension = 0;
  std::optional<double> dimension;
  if (pair) {
    constexpr double kLargestRaster = 256, kLargestCount = INT32_MAX;
    const auto raster1 = WholeNumberOf(pair->first.lnR, kLargestRaster);
    const auto count1 = WholeNumberOf(pair->first.lnN, kLargestCount);
    const auto raster2 = WholeNumberOf(pair->second.lnR, kLargestRaster);
    const auto count2 = WholeNumberOf(pair->second.lnN, kLargestCount);
    if (raster1 && count1 && raster2 && count2)
      dimension = measure::PairDimension({static_cast<int>(*raster1), *count1}, {static_cast<int>(*raster2), *count2});
    if (dimension) {
      app.count1 = static_cast<std::int32_t>(*count1);
      app.count2 = static_cast<std::int32_t>(*count2);
      app.dimension = *dimension;
    }
  }
  if (dimension) {
    ShowResults();
  } else {
    ClearResults();
  }
}

}  // namespace

void TakeBackMeasurement() {
  if (ResultRecordCount() < 2) return ShowMessage(kNothingToTakeBack, kMessageMs);
  if (!Confirmed()) return;
  ResultTakeBack done;
  if (const auto error = TakeBackResultPair(ResultFileEntryName(), &done)) {
    EndIfSignalled();  // a lock wait given up for a signal
    RuntimeError(error->step == ResultTakeBackError::Step::Cut ? kErrorWriteFailed : error->errnoValue, error->text);
  }
  SeekResultFile(ResultRecordCount());  // the next measurement follows the last record left
  if (!done.removed) return ShowMessage(kNothingToTakeBack, kMessageMs);  // another program took them first
  ShowMeasurement(done.lastPair);
  ShowMessage(kTakenBack, kMessageMs);
}

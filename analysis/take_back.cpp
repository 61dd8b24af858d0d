#include "analysis/take_back.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "core/app_state.h"
#include "core/result_file.h"
#include "core/result_records.h"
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
// Another program appended after this window's last measurement: it is no longer the last.
constexpr const char* kNotTheLast = "Meranie nie je posledne";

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

// The raster or the count whose logarithm a record holds.
std::int64_t WholeNumberOf(double logarithm) { return std::llround(std::exp(logarithm)); }

// The results panel as the V command that wrote the pair showed it: its counts and its
// dimension, from the same whole numbers. A pair that no measurement can have written (a file
// of another origin) empties the panel.
void ShowMeasurement(const std::optional<ResultPair>& pair) {
  AppState& app = App();
  app.count1 = app.count2 = 0;
  app.dimension = 0;
  std::optional<double> dimension;
  // The window's V and the count command's --append write the same pairs; any pair that either
  // can have written is shown, whatever its rasters.
  if (pair && IsPlausibleRecord(pair->first) && IsPlausibleRecord(pair->second)) {
    const std::int64_t count1 = WholeNumberOf(pair->first.lnN), count2 = WholeNumberOf(pair->second.lnN);
    dimension = measure::PairDimension({static_cast<int>(WholeNumberOf(pair->first.lnR)), count1},
                                       {static_cast<int>(WholeNumberOf(pair->second.lnR)), count2});
    if (dimension) {
      app.count1 = static_cast<std::int32_t>(count1);
      app.count2 = static_cast<std::int32_t>(count2);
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

// U takes back only what this window measured, and only while it is the file's last pair: the
// measurements of the command line and of other windows in the same file are never removed.
void TakeBackMeasurement() {
  SeekResultFile(ResultRecordCount());  // at the end, however far other programs took it
  if (!HoldsOwnAppendedPair()) return ShowMessage(kNothingToTakeBack, kMessageMs);
  // A look before the question, so that nobody is asked about what cannot be done; the cut
  // itself looks again under the lock.
  if (ResultFileLength() != LengthAfterOwnAppendedPair()) return ShowMessage(kNotTheLast, kMessageMs);
  if (!Confirmed()) return;
  ResultTakeBack done;
  if (const auto error = TakeBackOwnResultPair(&done)) {
    EndIfSignalled();  // a lock wait given up for a signal
    RuntimeError(error->step == ResultTakeBackError::Step::Cut ? kErrorWriteFailed : error->errnoValue, error->text);
  }
  if (!done.removed) return ShowMessage(kNotTheLast, kMessageMs);  // another program appended meanwhile
  ShowMeasurement(done.lastPair);
  ShowMessage(kTakenBack, kMessageMs);
}

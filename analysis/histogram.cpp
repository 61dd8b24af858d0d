#include "analysis/histogram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "core/app_state.h"
#include "platform/keyboard.h"
#include "screen/graphics.h"
#include "screen/image_view.h"
#include "screen/layout.h"
#include "screen/message_lines.h"
#include "screen/saved_area.h"
#include "screen/text_format.h"

namespace {

constexpr int kHighestLevel = 255;
constexpr int kTallestBar = kViewRows;  // the largest count fills the view's height

// The greys of the picture: the background of the graph's covered areas, dashed guide lines
// at the powers of ten, bars in a middle grey outside the FilterWindow and in white inside it,
// and the marks put over all that with XOR in the cross-hair's colour, so that they show over
// the bars and the background alike.
constexpr int kBackgroundColour = 2;
constexpr int kGuideColour = 6;
constexpr int kOutsideBarColour = 10;
constexpr int kInsideBarColour = 15;
constexpr int kMarkXor = 14;
constexpr int kMarkDash = 4;  // the inactive mark: 4 rows shown, 4 left out
constexpr int kTextColour = 10;
constexpr int kActiveTextColour = 15;

constexpr int kCellWidth = 8;
constexpr int kLowValueColumn = 7;    // after "Dolna: "
constexpr int kHighValueColumn = 19;  // after "Dolna: nnn  Horna: "

int LevelX(int level) { return kView.x1 + level; }

// The rows of the bar of `count` pixels when the largest count is `most`: none for none, one for
// a single pixel and all of them for the largest count, the logarithm of the count in between.
int BarHeight(std::int64_t count, std::int64_t most) {
  if (count == 0) return 0;
  if (most <= 1) return kTallestBar;
  const double share = std::log(static_cast<double>(count)) / std::log(static_cast<double>(most));
  return 1 + static_cast<int>(RoundHalfAway((kTallestBar - 1) * share, 0, kTallestBar - 1));
}

// The screen row of the top of a bar of that height.
int BarTop(int height) { return kView.y2 + 1 - height; }

void DrawGuides(std::int64_t most) {
  gfx::SetColor(kGuideColour);
  gfx::SetLineStyle(gfx::LineStyle::Dashed, 0, 0);
  for (std::int64_t count = 10; count < most; count *= 10) {
    const int y = BarTop(BarHeight(count, most));
    gfx::Line(kView.x1, y, kView.x2, y);
  }
  gfx::SetLineStyle(gfx::LineStyle::Solid, 0, 0);
}

void DrawBars(const LevelHistogram& counts, std::int64_t most, const HistogramMarks& marks) {
  for (int level = 0; level <= kHighestLevel; ++level) {
    const int height = BarHeight(counts[level], most);
    if (height == 0) continue;
    gfx::SetColor(marks.low <= level && level <= marks.high ? kInsideBarColour : kOutsideBarColour);
    gfx::Line(LevelX(level), BarTop(height), LevelX(level), kView.y2);
  }
}

void XorMark(int level, bool dashed) {
  const int x = LevelX(level);
  for (int y = kView.y1; y <= kView.y2; ++y)
    if (!dashed || (y - kView.y1) / kMarkDash % 2 == 0) gfx::PutPixel(x, y, gfx::GetPixel(x, y) ^ kMarkXor);
}

// "Dolna: lll  Horna: hhh" and the keys, the active mark's level in white.
void WriteMarkLevels(const HistogramMarks& marks) {
  gfx::SetFillPattern(gfx::kSolidFill, 0);
  gfx::Bar(kPromptLine);
  const std::string low = IntTextWidth(marks.low, 3), high = IntTextWidth(marks.high, 3);
  gfx::SetColor(kTextColour);
  gfx::OutTextXY(kPromptAt, "Dolna: " + low + "  Horna: " + high + "   Tab , <- , -> , Home , End , Enter , Esc");
  gfx::SetColor(kActiveTextColour);
  const int column = marks.highActive ? kHighValueColumn : kLowValueColumn;
  gfx::OutTextXY(kPromptAt.x + column * kCellWidth, kPromptAt.y, marks.highActive ? high : low);
}

// Moves the active mark by `levels`, keeping low <= high inside 0..255.
void MoveActiveMark(HistogramMarks& marks, int levels) {
  if (marks.highActive) {
    marks.high = std::clamp(marks.high + levels, marks.low, kHighestLevel);
  } else {
    marks.low = std::clamp(marks.low + levels, 0, marks.high);
  }
}

// A click at `level` sets the nearest mark there and makes it active: below the window the low
// one, above it the high one, inside it the nearer, and at equal distance the active one.
void SetNearestMark(HistogramMarks& marks, int level) {
  bool high = marks.highActive;
  if (level <= marks.low) {
    high = false;
  } else if (level >= marks.high) {
    high = true;
  } else if (level - marks.low != marks.high - level) {
    high = marks.high - level < level - marks.low;
  }
  marks.highActive = high;
  (high ? marks.high : marks.low) = level;
}

// The level under a click in the view; nothing for a click beside it, or for a click scan
// code that came without a click.
std::optional<int> LevelUnderClick() {
  const std::optional<ScreenPoint> click = TakeClick();
  if (!click || !kView.Holds(click->x, click->y)) return std::nullopt;
  return click->x - kView.x1;
}

// What a key does to the marks; false for a key that does nothing.
bool ApplyKey(const WholeKey& key, HistogramMarks& marks) {
  if (key.Is(keys::kTab)) {
    marks.highActive = !marks.highActive;
    return true;
  }
  if (!key.extended) return false;
  switch (key.code) {
    case keys::kLeft: MoveActiveMark(marks, -1); return true;
    case keys::kRight: MoveActiveMark(marks, 1); return true;
    case keys::kHome: MoveActiveMark(marks, -10); return true;
    case keys::kEnd: MoveActiveMark(marks, 10); return true;
    case keys::kClick:
      if (const std::optional<int> level = LevelUnderClick()) {
        SetNearestMark(marks, *level);
        return true;
      }
      return false;
    default: return false;
  }
}

}  // namespace

void DrawHistogram(const LevelHistogram& counts, const HistogramMarks& marks) {
  const std::int64_t most = *std::max_element(counts.begin(), counts.end());
  gfx::SetFillPattern(gfx::kSolidFill, kBackgroundColour);
  gfx::Bar(kView);
  DrawGuides(most);
  DrawBars(counts, most, marks);
  // The active mark is solid, the other dashed; where both stand on one level it shows solid.
  if (marks.low == marks.high) {
    XorMark(marks.low, false);
  } else {
    XorMark(marks.low, marks.highActive);
    XorMark(marks.high, !marks.highActive);
  }
  WriteMarkLevels(marks);
}

void HistogramCommand() {
  const LevelHistogram counts = RegionHistogram();
  const int colour = gfx::GetColor();
  const SavedArea view(kView), promptLine(kPromptLine);
  HistogramMarks marks{App().filterLow, App().filterHigh, false};
  DrawHistogram(counts, marks);
  AcceptClicks(true);
  WholeKey key;
  for (;;) {
    key = ReadWholeKey();
    if (key.Is(keys::kEnter) || key.Is(keys::kEsc)) break;
    if (ApplyKey(key, marks)) DrawHistogram(counts, marks);
  }
  AcceptClicks(false);
  view.PutBack();
  promptLine.PutBack();
  if (key.Is(keys::kEnter)) {
    ClearPromptLine();  // as the prompts of F leave it
    SetFilterWindow(marks.low, marks.high);
  } else {
    gfx::SetFillPattern(gfx::kEmptyFill, 0);  // a fill that paints colour 0, as every command leaves
    gfx::SetColor(colour);
  }
}

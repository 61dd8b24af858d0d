#pragma once

#include "analysis/level_histogram.h"

// The H command: the histogram of the Region's brightness drawn over the image view, one
// screen column for each of the 256 levels, the bar heights on a logarithmic scale of the
// pixel counts, with the FilterWindow marked by two lines. The low mark is active first:
// Left and Right move the active mark by one level, Home and End by ten (End up, Home down),
// Tab switches to the other mark, and a left click in the view sets the mark nearest to the
// level clicked and makes it the active one; the low mark never passes the high one. Enter
// makes the marked levels the FilterWindow as F does (the view redrawn, then the filter
// field); Esc leaves the window as it was. Either way the screen the histogram covered (the
// view and the prompt line) is first put back exactly.
void HistogramCommand();

// The two marks of the histogram: the levels low <= high, and which of them the keys move.
struct HistogramMarks {
  int low = 0, high = 255;
  bool highActive = false;
};

// What H shows for the counts and the marks: the histogram over the view, the marks' levels
// and the keys on the prompt line. Leaves the solid fill in colour 0, colour 15, solid lines.
void DrawHistogram(const LevelHistogram& counts, const HistogramMarks& marks);

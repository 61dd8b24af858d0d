#pragma once

#include <cstdint>
#include <functional>

#include "core/result_file.h"

// The G command: draws every record of the current image's result file as a point of the
// log-log diagram (ln R across, ln N upwards), fits the least-squares line of ln N on ln R,
// prints its equation and residual standard deviation, draws the line dashed, waits for one
// key and puts back exactly the screen it covered. It only reads the file and leaves it
// positioned at its end; it leaves colour 13, the solid fill in colour 2 and solid lines.
void ShowGraph();

// Hands the records of a result file to `visit` in file order, in blocks: all of them, or the
// first `limit` when `limit` is not negative; answers how many. ScanResultRecords is one, over
// the open file.
using GraphRecordScan = std::function<std::int64_t(std::int64_t limit, const ResultRecordBlockVisitor& visit)>;

// What G draws, without saving, waiting or putting back: the areas (170, 20)-(420, 470) and
// (440, 430)-(639, 470) filled in colour 2, the diagram of the records `scan` gives and the
// figures of their fit. The records are scanned twice. Needs at least one record. Leaves
// colour 13, the solid fill in colour 2 and solid lines.
void DrawGraph(const GraphRecordScan& scan);

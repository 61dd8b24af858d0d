#pragma once

// What a count measures of the pixels its windows select: the occupied boxes of each raster (the
// box-counting dimension), the multifractal spectrum of a weight over the boxes, or the
// gliding-box lacunarity of the selection.
enum class MeasureKind { Occupancy, Multifractal, Lacunarity };

// The weight a selected pixel brings to the multifractal spectrum: the absolute value of its
// physical value, its value where that is above 0, or its intensity deficit I_QS(mu) - I below
// the quiet Sun where that is above 0 (for the relative windows, from their disk's fit).
enum class WeightKind { Abs, Value, Deficit };

// "abs", "value" or "deficit", as --weight and the weight column name them.
const char* WeightName(WeightKind weight);

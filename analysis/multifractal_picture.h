#pragma once

#include <string>

#include "measure/multifractal_measure.h"

// The picture of a multifractal spectrum in the graph's style, drawn on the visible page over the
// whole 640 x 480 screen: on the left tau against q, on the right f against alpha, each defined
// point a circle joined to the next by a line; below, the title and D_0, D_1, D_2 where measured.
void DrawSpectrumPicture(const std::string& title, const measure::SpectrumMeasurement& spectrum);

// A panel's axes: the values from `low` to `high` across or up, both ends whole tenths.
struct SpectrumAxis {
  double low = 0, high = 1;
};

// The axis that holds the values: from the tenth below the smallest to the tenth above the
// largest, at least 0.2 wide; 0..1 when there are none.
SpectrumAxis SpectrumAxisFor(double smallest, double largest);

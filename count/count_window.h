#pragma once

#include <optional>
#include <string>
#include <variant>

#include "measure/box_counter.h"
#include "measure/limb_darkening.h"
#include "measure/value_mask.h"

// The window of one set of count's rows: the pixels it selects by their grey level after the
// mapping (--window), by their physical value or its absolute value (--values, --abs), or by
// their intensity relative to the quiet Sun at their mu (--relative).
using CountWindow = std::variant<measure::BrightnessWindow, measure::ValueWindow, measure::RelativeWindow>;

// What is counted of the pixels a window selects: all of them, or their outline (the selected
// pixels with one of their four neighbours not selected, undefined or outside the image).
enum class CountedPixels { Area, Boundary };

// "grey", "values", "abs" or "relative", as the window_kind column names it.
std::string WindowKindName(const CountWindow& window);

// The window's bounds; empty where a side is open.
std::optional<double> WindowLow(const CountWindow& window);
std::optional<double> WindowHigh(const CountWindow& window);

// The window in words for a legend: its kind and bounds, "relative 0..0.65", "abs 50.." (an open
// side left empty), the numbers in the fewest digits that read back to them.
std::string WindowText(const CountWindow& window);

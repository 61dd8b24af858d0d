#pragma once

#include <vector>

#include "count/count_window.h"

// The windows of --vary: the window with each of its bounds in turn moved by -delta and by
// +delta, in the window's own units, the other bound as it is; an open side has no bound to move.
// A grey window's levels are whole: its low bound moves to the smallest level at or above
// low -+ delta, its high bound to the largest at or below high -+ delta, both kept within 0..255.
// A moved window that would hold no value (its low bound above its high) is left out.
std::vector<CountWindow> MovedWindows(const CountWindow& window, double delta);

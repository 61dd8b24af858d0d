/*
 * Makes the neighbours of a window by shifting one bound at a time. MovedWindows picks the helper
 * by the window's kind, and both helpers add to one list in the same order: low then high moved
 * down, low then high moved up.
 */
#include "count/moved_windows.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The window is copied whole before one bound changes, so its other settings go along. Equal
// bounds are kept, as they still hold one value.
template <typename Window>
void AddMovedBounds(const Window& window, double delta, std::vector<CountWindow>* moved) {
  for (const double step : {-delta, delta}) {
    if (window.low) {
      Window w = window;
      w.low = *window.low + step;
      if (!w.high || *w.low <= *w.high) moved->push_back(w);
    }
    if (window.high) {
      Window w = window;
      w.high = *window.high + step;
      if (!w.low || *w.low <= *w.high) moved->push_back(w);
    }
  }
}

// Clamped as a double first, because casting one outside int's range is undefined.
int Level(double level) { return static_cast<int>(std::clamp(level, 0.0, 255.0)); }

void AddMovedLevels(const measure::BrightnessWindow& window, double delta, std::vector<CountWindow>* moved) {
  for (const double step : {-delta, delta}) {
    // Rounding goes inwards: 100..150 moved by 2.5 gives 98..150, 100..147, 103..150 and 100..152.
    const measure::BrightnessWindow lower{Level(std::ceil(window.low + step)), window.high};
    const measure::BrightnessWindow upper{window.low, Level(std::floor(window.high + step))};
    for (const measure::BrightnessWindow& w : {lower, upper})
      if (w.low <= w.high) moved->push_back(w);
  }
}

}  // namespace

std::vector<CountWindow> MovedWindows(const CountWindow& window, double delta) {
  std::vector<CountWindow> moved;
  if (const auto* grey = std::get_if<measure::BrightnessWindow>(&window)) AddMovedLevels(*grey, delta, &moved);
  else if (const auto* values = std::get_if<measure::ValueWindow>(&window)) AddMovedBounds(*values, delta, &moved);
  else if (const auto* relative = std::get_if<measure::RelativeWindow>(&window)) AddMovedBounds(*relative, delta, &moved);
  return moved;
}

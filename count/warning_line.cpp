/*
 * Joins an image's name, its value window and its warnings into one line, with semicolons between
 * the warnings.
 */
#include "count/warning_line.h"

#include <cstdio>
#include <optional>

namespace {

// An open bound gives an empty text. %g keeps six significant digits, so 1234567 shows as
// 1.23457e+06.
std::string BoundText(const std::optional<double>& bound) {
  if (!bound) return {};
  char text[32];
  std::snprintf(text, sizeof text, "%g", *bound);
  return text;
}

}  // namespace

std::string WarningLine(const CountedImage& image) {
  if (image.warnings.empty()) return {};
  std::string line = image.name + ", " + WindowKindName(image.window) + " " + BoundText(WindowLow(image.window)) +
                     ".." + BoundText(WindowHigh(image.window)) + ": ";
  for (std::size_t k = 0; k < image.warnings.size(); ++k) {
    if (k > 0) line += "; ";
    line += measure::FitWarningName(image.warnings[k].code);
    line += " (" + image.warnings[k].detail + ")";
  }
  return line;
}

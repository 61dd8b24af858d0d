/*
 * Answers questions about a window whatever kind it holds, and parses the bounds of an open
 * interval. The first three functions visit the variant with one lambda per case, so a new kind of
 * window that no lambda accepts fails to compile.
 */
#include "cli/count_window.h"

#include <vector>

#include "cli/argument_values.h"

namespace {

template <typename... Visits>
struct Overloaded : Visits... {
  using Visits::operator()...;
};
// Clang 14 does not yet deduce an aggregate's template arguments by itself.
template <typename... Visits>
Overloaded(Visits...) -> Overloaded<Visits...>;

}  // namespace

std::string WindowKindName(const CountWindow& window) {
  return std::visit(Overloaded{[](const measure::BrightnessWindow&) { return std::string("grey"); },
                               [](const measure::ValueWindow& w) { return std::string(w.absolute ? "abs" : "values"); },
                               [](const measure::RelativeWindow&) { return std::string("relative"); }},
                    window);
}

std::optional<double> WindowLow(const CountWindow& window) {
  // All lambdas of one visit must return the same type, so the grey window's plain number is
  // converted explicitly. The generic lambda takes the other kinds, whose bounds are already
  // optional; the exact match wins for the grey one.
  return std::visit(Overloaded{[](const measure::BrightnessWindow& w) -> std::optional<double> { return w.low; },
                               [](const auto& w) { return w.low; }},
                    window);
}

std::optional<double> WindowHigh(const CountWindow& window) {
  return std::visit(Overloaded{[](const measure::BrightnessWindow& w) -> std::optional<double> { return w.high; },
                               [](const auto& w) { return w.high; }},
                    window);
}

std::string ReadOpenInterval(const std::string& text, std::optional<double>* low, std::optional<double>* high) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos)
    return "expected LO,HI (either may be empty: 50, or ,0.3)";
  const std::string sides[2] = {text.substr(0, comma), text.substr(comma + 1)};
  if (sides[0].empty() && sides[1].empty()) return "LO and HI may not both be empty";
  std::optional<double>* bounds[2] = {low, high};
  for (int k = 0; k < 2; ++k) {
    // Clearing first makes an empty side mean open, whatever the caller's variable held: "50,"
    // gives low 50 and no high. After a failure the bounds may be half set, as "5,x" leaves low at
    // 5.
    bounds[k]->reset();
    if (sides[k].empty()) continue;
    std::vector<double> number;
    if (const std::string problem = ReadRealNumbers(sides[k], 1, &number); !problem.empty())
      return (k == 0 ? "LO " : "HI ") + problem;
    *bounds[k] = number[0];
  }
  // Equal bounds pass and select a single value.
  if (*low && *high && **low > **high) return "LO must not be above HI";
  return {};
}

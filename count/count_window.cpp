/*
 * Reads the kind and bounds of a window out of the CountWindow variant and puts them into words.
 * The kind and bound functions each visit the variant, and WindowText joins their answers.
 */
#include "count/count_window.h"

#include <charconv>

namespace {

// Gathers the call operators of several lambdas into one overload set, so that std::visit picks
// the lambda by the window's type.
template <typename... Visits>
struct Overloaded : Visits... {
  using Visits::operator()...;
};
// Clang 14 does not yet deduce an aggregate's template arguments by itself.
template <typename... Visits>
Overloaded(Visits...) -> Overloaded<Visits...>;

}  // namespace

std::string WindowKindName(const CountWindow& window) {
  // There is no catch-all lambda, so a type added to CountWindow does not compile until it is
  // named here.
  return std::visit(Overloaded{[](const measure::BrightnessWindow&) { return std::string("grey"); },
                               [](const measure::ValueWindow& w) { return std::string(w.absolute ? "abs" : "values"); },
                               [](const measure::RelativeWindow&) { return std::string("relative"); }},
                    window);
}

std::optional<double> WindowLow(const CountWindow& window) {
  // Every lambda must return the same type for std::visit, hence the one spelled out.
  return std::visit(Overloaded{[](const measure::BrightnessWindow& w) -> std::optional<double> { return w.low; },
                               [](const auto& w) { return w.low; }},
                    window);
}

std::optional<double> WindowHigh(const CountWindow& window) {
  return std::visit(Overloaded{[](const measure::BrightnessWindow& w) -> std::optional<double> { return w.high; },
                               [](const auto& w) { return w.high; }},
                    window);
}

namespace {

std::string BoundText(const std::optional<double>& bound) {
  if (!bound) return {};
  char digits[32];
  // Writes the shortest digits that read back to the same number, whatever the locale. It adds no
  // terminating zero, so the string is built from the end pointer.
  const auto written = std::to_chars(digits, digits + sizeof digits, *bound);
  return std::string(digits, written.ptr);
}

}  // namespace

std::string WindowText(const CountWindow& window) {
  return WindowKindName(window) + " " + BoundText(WindowLow(window)) + ".." + BoundText(WindowHigh(window));
}

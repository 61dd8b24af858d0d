#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

// The progress of a run over many items, drawn on one line of a terminal: nothing during the
// first second, so that a short run leaves no trace, then at most ten times a second.
class ProgressBar {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // A bar that is not `shown` draws nothing at all (standard error is not a terminal).
  ProgressBar(std::size_t total, bool shown, std::ostream& out, Clock clock = std::chrono::steady_clock::now);

  // Redraws the bar for `done` finished items if it is time to.
  void Update(std::size_t done);
  // Takes the bar off its line, so that other text can be written there; it comes back on the
  // next Update.
  void Clear();

 private:
  std::size_t total_;
  bool shown_;
  std::ostream& out_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_, lastDrawn_{};
  bool onScreen_ = false;
};

// The bar's line: "[#####...............]  12/64 images  3 s", the bar `width` characters wide.
std::string ProgressLine(std::size_t done, std::size_t total, int seconds, int width);

// Whether standard error is a terminal.
bool StandardErrorIsTerminal();

// Whether the lines that need no action (a fit's warnings, an image read of several, a cube's
// first plane) go to standard error: on a terminal, or when --verbose asks for them.
inline bool ShowsNotes(bool verbose) { return verbose || StandardErrorIsTerminal(); }

/*
 * Draws a progress line that overwrites itself by a carriage return. Update asks the clock whether
 * a redraw is due, and onScreen_ tells Clear whether there is a line to erase.
 */
#include "cli/progress_bar.h"

#include <unistd.h>

#include "cli/output_text.h"

namespace {

constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr int kBarWidth = 30;

}  // namespace

ProgressBar::ProgressBar(std::size_t total, bool shown, std::ostream& out, Clock clock)
    : total_(total), shown_(shown), out_(out), clock_(std::move(clock)), start_(clock_()) {}

void ProgressBar::Update(std::size_t done) {
  if (!shown_) return;
  const auto now = clock_();
  // The 100 ms limit holds only while the bar is on screen, so after Clear the next Update draws
  // at once.
  if (now - start_ < kQuietStart || (onScreen_ && now - lastDrawn_ < kRedrawEvery)) return;
  const int seconds = static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(now - start_).count());
  out_ << '\r' << ProgressLine(done, total_, seconds, kBarWidth) << std::flush;
  onScreen_ = true;
  lastDrawn_ = now;
}

void ProgressBar::Clear() {
  if (!onScreen_) return;
  out_ << "\r\033[K" << std::flush;
  onScreen_ = false;
}

std::string ProgressLine(std::size_t done, std::size_t total, int seconds, int width) {
  const auto cells = static_cast<std::size_t>(width);
  // Multiplied before dividing, which rounds down: 12 of 64 in 30 cells fills 360 / 64 = 5. A
  // total of 0 counts as full.
  const std::size_t filled = total == 0 ? cells : done * cells / total;
  std::string line = "[";
  line.append(filled, '#');
  line.append(cells - filled, '.');
  AppendTo(line, "]  ", std::to_string(done), "/", std::to_string(total), total == 1 ? " image  " : " images  ",
           std::to_string(seconds), " s");
  return line;
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

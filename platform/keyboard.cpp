#include "platform/keyboard.h"

#include <deque>

#include "platform/backend.h"
#include "platform/ending_signals.h"

namespace {

std::deque<std::uint8_t>& Queue() {
  static std::deque<std::uint8_t> queue;
  return queue;
}

// The places of the clicks whose keys::kClick is in the queue, oldest first.
struct {
  bool accepted = false;
  std::deque<ScreenPoint> places;
} clicks;

// Takes every click out of the key queue, which starts at the beginning of a key whenever a
// loop changes whether it wants clicks.
void DropQueuedClicks() {
  std::deque<std::uint8_t>& queue = Queue();
  for (std::size_t at = 0; at < queue.size();) {
    if (queue[at] != keys::kExtended || at + 1 == queue.size()) {
      ++at;
    } else if (queue[at + 1] == keys::kClick) {
      const auto click = queue.begin() + static_cast<std::ptrdiff_t>(at);
      queue.erase(click, click + 2);
    } else {
      at += 2;
    }
  }
  clicks.places.clear();
}

// Waits until a key byte is waiting; a signal that asks the program to end ends it here.
void WaitForKeyByte() {
  platform::Present();
  while (Queue().empty()) {
    platform::WaitForInput(-1);
    EndIfSignalled();
  }
}

}  // namespace

std::uint8_t ReadKey() {
  EndIfSignalled();
  if (Queue().empty()) {
    WaitForKeyByte();
  } else {
    platform::PresentIfDue();
  }
  const std::uint8_t key = Queue().front();
  Queue().pop_front();
  return key;
}

WholeKey ReadWholeKey() {
  const std::uint8_t first = ReadKey();
  if (first != keys::kExtended) return {false, first};
  return {true, ReadKey()};
}

std::uint8_t UpperCase(std::uint8_t key) {
  return key >= 'a' && key <= 'z' ? static_cast<std::uint8_t>(key - 'a' + 'A') : key;
}

bool KeyPressed() {
  EndIfSignalled();
  platform::PumpEvents();
  return !Queue().empty();
}

void WaitForKeyPress() {
  if (KeyPressed()) return;
  WaitForKeyByte();
}

void FlushKeyboard() {
  EndIfSignalled();
  platform::PumpEvents();
  Queue().clear();
  clicks.places.clear();
}

void AcceptClicks(bool accept) {
  if (!accept) DropQueuedClicks();
  clicks.accepted = accept;
}

void PushClick(ScreenPoint at) {
  if (!clicks.accepted) return;
  PushKeyBytes({keys::kExtended, keys::kClick});
  clicks.places.push_back(at);
}

std::optional<ScreenPoint> TakeClick() {
  if (clicks.places.empty()) return std::nullopt;
  const ScreenPoint at = clicks.places.front();
  clicks.places.pop_front();
  return at;
}

void PushKeyBytes(std::initializer_list<std::uint8_t> bytes) { Queue().insert(Queue().end(), bytes); }

void ResetKeyQueue() {
  Queue().clear();
  clicks = {};
}

int QueuedKeyCount() { return static_cast<int>(Queue().size()); }

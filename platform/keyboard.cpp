#include "platform/keyboard.h"

#include <deque>

#include "platform/backend.h"

namespace {

std::deque<std::uint8_t>& Queue() {
  static std::deque<std::uint8_t> queue;
  return queue;
}

}  // namespace

std::uint8_t ReadKey() {
  if (Queue().empty()) {
    platform::Present();
    while (Queue().empty()) platform::WaitForInput(-1);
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
  platform::PumpEvents();
  return !Queue().empty();
}

void WaitForKeyPress() {
  if (KeyPressed()) return;
  platform::Present();
  while (Queue().empty()) platform::WaitForInput(-1);
}

void FlushKeyboard() {
  platform::PumpEvents();
  Queue().clear();
}

void PushKeyBytes(std::initializer_list<std::uint8_t> bytes) { Queue().insert(Queue().end(), bytes); }

void ResetKeyQueue() { Queue().clear(); }

int QueuedKeyCount() { return static_cast<int>(Queue().size()); }

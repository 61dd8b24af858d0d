#include "platform/keyboard.h"

#include <deque>

#include "platform/backend.h"
#include "platform/ending_signals.h"

namespace {

std::deque<std::uint8_t>& Queue() {
  static std::deque<std::uint8_t> queue;
  return queue;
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
}

void PushKeyBytes(std::initializer_list<std::uint8_t> bytes) { Queue().insert(Queue().end(), bytes); }

void ResetKeyQueue() { Queue().clear(); }

int QueuedKeyCount() { return static_cast<int>(Queue().size()); }

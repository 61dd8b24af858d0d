#pragma once

#include <string>
#include <vector>

#include "platform/headless.h"

// Records the text on the message line at every delay of a headless run, as "text/ms" (or
// "?/ms" when none of the program's messages is there).
class MessageLog {
 public:
  headless::WaitObserver Observer();
  const std::vector<std::string>& Shown() const { return shown_; }

 private:
  std::vector<std::string> shown_;
};

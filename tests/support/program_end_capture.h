#pragma once

#include <gtest/gtest.h>

#include "platform/program_end.h"

// Runs `action`, which is expected to end the program, and answers how it ended. An action
// that returns normally is a test failure and answers exit code -1.
template <typename Action>
ProgramEnd CaptureProgramEnd(Action&& action) {
  try {
    action();
  } catch (const ProgramEnd& end) {
    return end;
  }
  ADD_FAILURE() << "the program did not end";
  return ProgramEnd{-1, {}};
}

// The first console line of a run-time error report, newline included.
inline std::string RuntimeErrorLine(int code) { return "Runtime error " + std::to_string(code) + "\n"; }

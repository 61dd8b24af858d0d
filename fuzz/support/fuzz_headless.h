#pragma once

#include <string_view>

#include "platform/headless.h"
#include "platform/program_end.h"

// The whole program on the headless backend, reset before it starts, fed by the key script;
// the observer sees every wait. Answers how the program ended.
ProgramEnd RunWholeProgram(std::string_view script, headless::WaitObserver observer = {});

// A headless display for running single commands: the program is reset, the display open with
// the grey palette, the image store reserved and the keys of `script` ready to be read.
// Reading past the script's end ends the program (ProgramEnd is thrown).
class HeadlessCommandSession {
 public:
  explicit HeadlessCommandSession(std::string_view script);
  ~HeadlessCommandSession();
  HeadlessCommandSession(const HeadlessCommandSession&) = delete;
  HeadlessCommandSession& operator=(const HeadlessCommandSession&) = delete;
};

// True when the program ended with a run-time error report: a non-zero exit code and the
// console line "Runtime error N" for that code.
bool IsRuntimeError(const ProgramEnd& end);

/*
 * Runs key scripts on the headless display, either as a whole program or as a session for single
 * commands; a script that is refused ends the fuzzing run through Require.
 */
#include "fuzz/support/fuzz_headless.h"

#include <string>
#include <utility>

#include "fuzz/support/fuzz_check.h"
#include "tests/support/headless_display.h"

ProgramEnd RunWholeProgram(std::string_view script, headless::WaitObserver observer) {
  ProgramEnd end;
  std::string error;
  Require(RunHeadlessProgram(script, std::move(observer), &end, &error), "the fuzz target's key script is valid: " + error);
  return end;
}

HeadlessCommandSession::HeadlessCommandSession(std::string_view script) {
  std::string error;
  Require(StartHeadlessDisplay(script, &error), "the fuzz target's key script is valid: " + error);
}

HeadlessCommandSession::~HeadlessCommandSession() { StopHeadlessDisplay(); }

// The newline after the number keeps exit code 5 from matching "Runtime error 53".
bool IsRuntimeError(const ProgramEnd& end) {
  return end.exitCode != 0 && end.consoleLines.starts_with("Runtime error " + std::to_string(end.exitCode) + "\n");
}

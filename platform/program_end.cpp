/*
 * Turns every ending into a thrown ProgramEnd, so that the destructors between the throw and its
 * catcher run before the program ends.
 */
#include "platform/program_end.h"

void EndProgram() { throw ProgramEnd{0, {}}; }

void EndProgramWith(int code, const std::string& consoleLines) {
  throw ProgramEnd{code, consoleLines};
}

std::string RuntimeErrorLines(int code, const std::string& detail) {
  std::string lines = "Runtime error " + std::to_string(code) + "\n";
  if (!detail.empty()) lines += detail + "\n";
  return lines;
}

void RuntimeError(int code, const std::string& detail) { throw ProgramEnd{code, RuntimeErrorLines(code, detail)}; }

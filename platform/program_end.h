#pragma once

#include <string>

// Every way the program ends goes through one exception, caught where the program was started
// (the binary's main, or a test running the whole program). The catcher closes the display and
// the result file, writes `consoleLines` to standard error and ends with `exitCode`.
struct ProgramEnd {
  int exitCode = 0;
  std::string consoleLines;  // whole lines, each ending in '\n'; empty for a clean quit
};

// Ends the program with exit code 0 and no console text (Q, Esc, a closed window).
[[noreturn]] void EndProgram();

// Ends the program with exit code `code` after the given console lines ("Nie VGA"-like reports).
[[noreturn]] void EndProgramWith(int code, const std::string& consoleLines);

// Ends the program with "Runtime error N" and, when `detail` is not empty, a second line naming
// what failed. Error numbers: errno of a failing open, create, seek or close; 100 for a read past
// the end of a file; 101 for a failed or short write; 203 for memory that cannot be reserved.
[[noreturn]] void RuntimeError(int code, const std::string& detail = {});

// The console lines of a run-time error: "Runtime error N", and the detail's line when given.
std::string RuntimeErrorLines(int code, const std::string& detail);

inline constexpr int kErrorReadPastEnd = 100;
inline constexpr int kErrorWriteFailed = 101;
inline constexpr int kErrorOutOfMemory = 203;

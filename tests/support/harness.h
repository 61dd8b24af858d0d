#pragma once

#include <string>
#include <string_view>

#include "platform/headless.h"
#include "tests/support/temporary_directory.h"

// Test support: scratch directories, whole-program runs on the headless backend, and reading
// the visible page.

// A fresh temporary directory that is the current directory while the object lives.
class ScratchDirectory {
 public:

  const std::string& Path() const { return directory_.Path(); }
  // Writes a file in the directory.
  void WriteFile(const std::string& name, std::string_view bytes) const;
  std::string ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  TemporaryDirectory directory_;
};

struct ScriptRun {
  int exitCode = -1;
  std::string consoleLines;
};

// Runs the whole program headless on the key script; the observer sees every wait. A script
// that is not valid fails the test.
ScriptRun RunScript(std::string_view script, headless::WaitObserver observer = {});

// A headless display for tests of single procedures: the program is reset, the display open
// with the grey palette, the image store reserved, and the keys of `script` ready to be read.
// Reading past the script's end ends the program (ProgramEnd is thrown).
class HeadlessSession {
 public:
  explicit HeadlessSession(std::string_view script = {});
  ~HeadlessSession();
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;
};

// The colour index at (x, y) of the visible page.
int Pixel(int x, int y);
// How many pixels of the rectangle (corners included) have the colour.
int CountColour(int x1, int y1, int x2, int y2, int colour);
// True when every pixel of the rectangle has the colour.
bool AllColour(int x1, int y1, int x2, int y2, int colour);
// Empty when the horizontal size-1 text stands at (x, y) in the colour: every glyph pixel in
// the colour and no other pixel of its cells in it. Otherwise a description of the first
// mismatch.
std::string TextMismatch(int x, int y, std::string_view text, int colour);

#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/headless.h"
#include "tests/support/file_bytes.h"
#include "tests/support/headless_display.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/temporary_directory.h"

// Test support for GoogleTest tests: scratch directories, whole-program runs on the headless
// backend, and reading the visible page. What goes wrong in the support itself (a key script
// that does not parse, a file that cannot be written) fails the test. Defined here, in the
// header, so that the support library itself needs no GoogleTest.

// A fresh temporary directory that is the current directory while the object lives.
class ScratchDirectory {
 public:
  const std::string& Path() const { return directory_.Path(); }
  // Writes a file in the directory.
  void WriteFile(const std::string& name, std::string_view bytes) const {
    ASSERT_TRUE(WriteWholeFile(Path() + "/" + name, bytes)) << name;
  }
  // The file's whole content; empty when it cannot be read.
  std::string ReadFile(const std::string& name) const { return ReadWholeFile(Path() + "/" + name).value_or(""); }
  bool Exists(const std::string& name) const { return EntryExists(Path() + "/" + name); }

 private:
  TemporaryDirectory directory_;
};

struct ScriptRun {
  int exitCode = -1;
  std::string consoleLines;
};

// Runs the whole program headless on the key script; the observers see every wait and every
// present. A script that is not valid fails the test and runs nothing.
inline ScriptRun RunScript(std::string_view script, headless::WaitObserver observer = {},
                           headless::PresentObserver presentObserver = {}) {
  ProgramEnd end{-1, {}};
  std::string error;
  if (!RunHeadlessProgram(script, std::move(observer), &end, &error, std::move(presentObserver)))
    ADD_FAILURE() << "bad key script: " << error;
  return {end.exitCode, end.consoleLines};
}

// A headless display for tests of single procedures: the program is reset, the display open
// with the grey palette, the image store reserved, and the keys of `script` ready to be read.
// Reading past the script's end ends the program (ProgramEnd is thrown).
class HeadlessSession {
 public:
  explicit HeadlessSession(std::string_view script = {}) {
    std::string error;
    if (!StartHeadlessDisplay(script, &error)) ADD_FAILURE() << "bad key script: " << error;
  }
  ~HeadlessSession() { StopHeadlessDisplay(); }
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;
};

/*
 * Gives tests files in a scratch directory, scripted headless runs and checks of the pixels in
 * video memory. RunScript runs the program to its end, while HeadlessSession keeps a display open
 * for its lifetime so that single procedures can be called. The pixel checks read page 0 directly.
 * A faulty key script is reported as a test failure.
 */
#include "tests/support/harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/program.h"
#include "platform/video_memory.h"
#include "screen/font.h"
#include "screen/graphics.h"
#include "tests/support/headless_display.h"

void ScratchDirectory::WriteFile(const std::string& name, std::string_view bytes) const {
  std::ofstream file(Path() + "/" + name, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(file.good()) << name;
}

std::string ScratchDirectory::ReadFile(const std::string& name) const {
  std::ifstream file(Path() + "/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool ScratchDirectory::Exists(const std::string& name) const {
  return std::filesystem::exists(std::filesystem::symlink_status(Path() + "/" + name));
}

ScriptRun RunScript(std::string_view script, headless::WaitObserver observer) {
  std::string error;
  if (!PrepareHeadlessRun(script, &error)) ADD_FAILURE() << "bad key script: " << error;
  // Set after the preparation, which resets the headless backend.
  headless::SetWaitObserver(std::move(observer));
  const ProgramEnd end = RunProgram();
  // Drops the observer, which may refer to variables of the caller.
  headless::SetWaitObserver({});
  return {end.exitCode, end.consoleLines};
}

HeadlessSession::HeadlessSession(std::string_view script) {
  std::string error;
  if (!StartHeadlessDisplay(script, &error)) ADD_FAILURE() << "bad key script: " << error;
}

HeadlessSession::~HeadlessSession() { StopHeadlessDisplay(); }

int Pixel(int x, int y) { return video::Vram().pages[0][y * video::kWidth + x]; }

int CountColour(int x1, int y1, int x2, int y2, int colour) {
  int count = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) count += Pixel(x, y) == colour;
  return count;
}

bool AllColour(int x1, int y1, int x2, int y2, int colour) {
  // Both corners belong to the box, so columns 3 to 5 are three pixels wide.
  return CountColour(x1, y1, x2, y2, colour) == (x2 - x1 + 1) * (y2 - y1 + 1);
}

// Returns an empty string on a match, otherwise a description of the first differing pixel.
std::string TextMismatch(int x, int y, std::string_view text, int colour) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph& glyph = GlyphOf(static_cast<std::uint8_t>(text[i]));
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        const int px = x + 8 * static_cast<int>(i) + column;
        const int py = y + row;
        // Text may run off the right or lower edge; the part beyond is not compared.
        if (px > gfx::kMaxX || py > gfx::kMaxY) continue;
        const bool set = (glyph[row] >> (7 - column)) & 1;
        // Differs in either direction: a clear bit must not show the text colour, so the
        // background needs another colour.
        if (set != (Pixel(px, py) == colour)) {
          std::ostringstream out;
          out << "character " << i << " '" << text[i] << "' at (" << px << "," << py << "): pixel "
              << Pixel(px, py) << ", glyph bit " << set << ", text colour " << colour;
          return out.str();
        }
      }
    }
  }
  return {};
}

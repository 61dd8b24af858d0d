#include "app/catalogue.h"

#include <string>
#include <string_view>

#include "platform/directory.h"
#include "platform/keyboard.h"
#include "screen/graphics.h"
#include "screen/layout.h"

namespace {

constexpr int kNamesPerPage = 31;
constexpr int kNamesPerColumn = 5;
constexpr std::size_t kMaxNameChars = 12;

// At most 12 characters, as an old-style name (name, dot, extension) has; bytes the font has no
// printable glyph for are shown as '?'.
std::string ShownName(std::string_view name) {
  std::string shown(name.substr(0, kMaxNameChars));
  for (char& c : shown)
    if (c < ' ' || c > '~') c = '?';
  return shown;
}

}  // namespace

void ShowCatalogue() {
  gfx::SetFillPattern(gfx::kEmptyFill, 11);
  gfx::Bar(kBand);
  gfx::Rectangle(kBand);
  gfx::SetColor(15);
  gfx::OutTextXY(10, 385, "Subory");
  gfx::SetColor(12);
  int i = 0;
  for (const std::string& name : EntriesEndingWith(".VLS")) {
    // The 31st name opens a seventh column at x = 610, which runs off the screen.
    gfx::OutTextXY(10 + 100 * (i / kNamesPerColumn), 400 + 13 * (i % kNamesPerColumn), ShownName(name));
    if (++i == kNamesPerPage) {
      ReadWholeKey();
      gfx::Bar(kBand.Grown(-1));
      i = 0;
    }
  }
  ReadWholeKey();
  gfx::Bar(kBand);
}

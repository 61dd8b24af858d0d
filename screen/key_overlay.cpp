/*
 * Paints a fixed list of keys over the diagram area, waits for one key and puts the covered pixels
 * back. It all happens in one blocking call: the area is saved before anything is painted, and the
 * painting stays inside it, so putting it back removes the whole list.
 */
#include "screen/key_overlay.h"

#include <cstddef>
#include <iterator>

#include "platform/keyboard.h"
#include "screen/graphics.h"
#include "screen/layout.h"
#include "screen/saved_area.h"

namespace {

// Over the graph's diagram area, in its colours: background 2, frame and hint 8, text 15.
constexpr gfx::Box kOverlayArea = kDiagramArea;
constexpr gfx::Box kOverlayFrame = kDiagramFrame;
constexpr int kBackgroundColour = 2;
constexpr int kFrameColour = 8;
constexpr int kTitleColour = 14;
constexpr int kTextColour = 15;
constexpr int kLineStep = 10;
constexpr int kTextX = 182;
constexpr int kTitleY = 30;
constexpr int kFirstLineY = 50;

// Entry i is written at y = 50 + 10 * i, so the last, i = 26, stands at 310. At text size 1 the
// longest, 29 characters, ends at x = 413; a 30th would cross the frame at 419.
constexpr const char* kLines[] = {
    "F      Filter: okno jasu",
    "J      Jas.rez: profily",
    "L      Listing vysledkov",
    "S      Subory: zoznam obrazov",
    "G      Graf vysledkov",
    "N      Novy subor (obraz)",
    "R      Raster: dva rastre",
    "O      Oblast",
    "V      Vypocet dimenzie",
    "Z      Obr. 1R: mriezka 1",
    "A      Obr. 2R: mriezka 2",
    "P      Prepis obrazu",
    "T      Testovaci obraz",
    "Q,Esc  Koniec",
    "H      Histogram: okno jasu",
    "W      Zvyraznenie okna",
    "X      Plne rozlisenie",
    "U      Zmazat posledne",
    "       meranie",
    "?,F1   Tento zoznam",
    "",
    "J, O:  sipky, Home, End,",
    "       PgUp, PgDn, mys,",
    "       Enter",
    "",
    "H:     <- -> Home End Tab",
    "       mys, Enter, Esc",
};

}  // namespace

void ShowKeyOverlay() {
  const int colour = gfx::GetColor();
  // Taken before the Bar below, or the background would be saved instead.
  const SavedArea covered(kOverlayArea);
  gfx::SetFillPattern(gfx::kSolidFill, kBackgroundColour);
  gfx::Bar(kOverlayArea);
  gfx::SetColor(kFrameColour);
  gfx::Rectangle(kOverlayFrame);
  // Below the frame, which ends at y = 449, yet within the saved area.
  gfx::OutTextXY(380, 460, "ENTER");
  gfx::SetColor(kTitleColour);
  gfx::OutTextXY(kTextX, kTitleY, "Klavesy");
  gfx::SetColor(kTextColour);
  for (std::size_t i = 0; i < std::size(kLines); ++i)
    gfx::OutTextXY(kTextX, kFirstLineY + kLineStep * static_cast<int>(i), kLines[i]);
  ReadWholeKey();  // any key closes the list
  covered.PutBack();
  gfx::SetFillPattern(gfx::kEmptyFill, 0);  // a fill that paints colour 0, as every command leaves
  gfx::SetColor(colour);
}

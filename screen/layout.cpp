/*
 * Draws the fixed screens from constant coordinates, with the graphics layer's current colour,
 * text style and fill as shared state. DrawLayout paints frames, panels and labels and ends with
 * DrawLegend, so colour 15, horizontal size-1 text and a solid fill of colour 15 stay current
 * afterwards.
 */
#include "screen/layout.h"

#include <array>

#include "platform/video_memory.h"
#include "screen/graphics.h"
#include "screen/text_format.h"

namespace {

constexpr std::array<const char*, 13> kMenuLines = {
    "F - Filter",  "J - Jas.rez",  "L - Listing", "S - Subory", "G - Graf",
    "N - Novy S.", "R - Raster",   "O - Oblast",  "V - Vypocet", "Z - Obr. 1R",
    "A - Obr. 2R", "P - Prepis",   "Q - Quit"};

constexpr std::array<const char*, 7> kFieldLabels = {
    "Subor   :", "Filter  :", "Raster  :", "Riadok  :", "Stlpec  :", "Uroven  :", "Oblast  :"};

// Three nested rectangles round the box, the innermost a pixel outside it, each further one a
// pixel larger all round.
void TripleFrame(const gfx::Box& box) {
  // With the view at 3..258 across, the outermost frame spans 0..261 and still clears the column
  // strip's outermost frame, which begins at 267 - 3 = 264.
  for (int grow = 1; grow <= 3; ++grow) gfx::Rectangle(box.Grown(grow));
}

}  // namespace

void SetGreyPalette() {
  for (int k = 0; k < video::kColourCount; ++k) {
    // Colour 0 gives 3 and colour 15 gives 63, the top of the 6-bit register range.
    const int grey = 4 * k + 3;
    gfx::SetRGBPalette(video::kColourRegister[k], grey, grey, grey);
  }
}

void DrawTitleScreen() {
  gfx::SetColor(15);
  gfx::Rectangle(60, 190, 580, 255);
  gfx::SetTextStyle(0, gfx::TextDirection::Horizontal, 3);
  gfx::OutTextXY(80, 210, "Korvalumetrika  v2.0");
  // DrawLayout writes its headings without setting a text style, so size 1 has to be current again
  // here.
  gfx::SetTextStyle(0, gfx::TextDirection::Horizontal, 1);
}

void DrawLayout() {
  gfx::SetColor(3);
  TripleFrame(kView);
  TripleFrame(kRowProfileStrip);
  TripleFrame(kColumnProfileStrip);

  gfx::SetColor(10);
  gfx::Rectangle(540, 0, 639, 205);
  gfx::Rectangle(350, 0, 530, 105);
  gfx::Rectangle(350, 115, 530, 205);

  gfx::OutTextXY(400, 7, "Informacie");
  gfx::OutTextXY(370, 122, "Vypocitane hodnoty");
  gfx::OutTextXY(360, 142, "Obsadene stvorce  : ");
  gfx::OutTextXY(360, 172, "Hausdorffova dim. :");
  gfx::OutTextXY(570, 7, "MENU");
  for (int i = 0; i < static_cast<int>(kMenuLines.size()); ++i) gfx::OutTextXY(547, 20 + 10 * i, kMenuLines[i]);
  for (int i = 0; i < static_cast<int>(kFieldLabels.size()); ++i) gfx::OutTextXY(365, 20 + 10 * i, kFieldLabels[i]);

  DrawLegend();
}

// The title's column starts at x = 635, so its cells reach past the screen's right edge; the
// display layer clips them pixel by pixel.
void DrawLegend() {
  gfx::SetColor(9);
  gfx::Rectangle(540, 210, 639, 342);
  gfx::SetColor(14);
  gfx::SetTextStyle(0, gfx::TextDirection::Vertical, 1);
  gfx::OutTextXY(635, 230, "Uroven jasu");
  gfx::SetTextStyle(0, gfx::TextDirection::Horizontal, 1);
  gfx::SetColor(15);
  for (int k = 0; k < 16; ++k) {
    const int y = 213 + 8 * k;
    gfx::SetFillPattern(gfx::kSolidFill, k);
    gfx::Bar(543, y, 560, y + 6);
    // Sixteen levels share a bar: k = 1 is labelled " 16- 31" and k = 15 "240-255". Padding to
    // three characters keeps the columns aligned.
    gfx::OutTextXY(570, y, IntTextWidth(16 * k, 3) + "-" + IntTextWidth(16 * k + 15, 3));
  }
}

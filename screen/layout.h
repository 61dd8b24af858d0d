#pragma once

#include "screen/graphics.h"

// The fixed screens, and where the parts of the main screen stand.

// The image view: the image at half resolution, one screen pixel for every second column of
// every second row.
inline constexpr gfx::Box kView{3, 3, 258, 257};
inline constexpr int kViewColumns = kView.x2 - kView.x1 + 1;  // 256
inline constexpr int kViewRows = kView.y2 - kView.y1 + 1;     // 255
// The profile strips: the row profile below the view, the column profile to its right.
inline constexpr gfx::Box kRowProfileStrip{3, 266, 258, 330};
inline constexpr gfx::Box kColumnProfileStrip{267, 3, 331, 257};

// The prompt line, where prompts and the cursor keys' help are written from kPromptAt.
inline constexpr gfx::Box kPromptLine{0, 336, 530, 349};
inline constexpr gfx::Point kPromptAt{0, 340};

// The timed message line and the lasting status line below it. Each is cleared as its box
// and written from its point; the message line's box reaches down to y = 370 and so takes the
// top pixel row of the status text with it, as the old screen did.
inline constexpr gfx::Box kMessageLine{445, 355, 639, 370};
inline constexpr gfx::Point kMessageAt{450, 360};
inline constexpr gfx::Box kStatusLine{445, 365, 639, 380};
inline constexpr gfx::Point kStatusAt{450, 370};

// The framed band across the bottom of the screen where the listing and the catalogue show
// their pages.
inline constexpr gfx::Box kBand{0, 380, 639, 470};

// The graph's areas, which it saves and puts back: the diagram area with its frame, and the
// figures of the fit in the lower right corner. The key list (? and F1) covers the diagram area
// in the graph's colours.
inline constexpr gfx::Box kDiagramArea{170, 20, 420, 470};
inline constexpr gfx::Box kDiagramFrame{171, 21, 419, 449};
inline constexpr gfx::Box kFitFiguresArea{440, 430, 639, 470};

// Sets the colour registers of the 16 colours to the grey ramp the screens are drawn for:
// colour k is 4k + 3 of 63 in red, green and blue.
void SetGreyPalette();

// The title screen in colour 15: the frame and the size-3 title; leaves size-1 text.
void DrawTitleScreen();

// The whole fixed main screen (frames, panels, headings, labels, menu), then DrawLegend.
void DrawLayout();

// The legend panel with its vertical title and the 16 grey bars with their level ranges.
void DrawLegend();

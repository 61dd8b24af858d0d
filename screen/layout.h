#pragma once

// The fixed screens.

// The title screen in colour 15: the frame and the size-3 title; leaves size-1 text.
void DrawTitleScreen();

// The whole fixed main screen (frames, panels, headings, labels, menu), then DrawLegend.
void DrawLayout();

// The legend panel with its vertical title and the 16 grey bars with their level ranges.
void DrawLegend();

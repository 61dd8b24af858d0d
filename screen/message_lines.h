#pragma once

#include <string_view>

// The prompt line, the timed message line and the lasting status line.

// Clears the prompt line (kPromptLine, screen/layout.h); leaves the empty fill current.
void ClearPromptLine();

// How long a message stands: most for half a second, those that say an image file could not be
// found or read for a whole second.
inline constexpr int kMessageMs = 500;
inline constexpr int kFileMessageMs = 1000;

// Writes the text at kMessageAt in colour 15, waits `ms`, then clears kMessageLine.
// Leaves colour 15 and the empty fill.
void ShowMessage(std::string_view text, int ms);

// Clears kStatusLine and writes the text at kStatusAt in colour 15; an empty text only
// clears. Leaves colour 15 and the empty fill. Cheap: it runs inside long computations, and
// shows the screen there about 60 times a second.
void ShowStatus(std::string_view text);

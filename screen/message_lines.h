#pragma once

#include <string_view>

// The prompt line, the timed message line and the lasting status line.

// Clears the prompt line (0,336)-(530,349); leaves the empty fill current.
void ClearPromptLine();

// Writes the text at (450,360) in colour 15, waits `ms`, then clears (445,355)-(639,370).
// Leaves colour 15 and the empty fill.
void ShowMessage(std::string_view text, int ms);

// Clears (445,365)-(639,380) and writes the text at (450,370) in colour 15; an empty text only
// clears. Leaves colour 15 and the empty fill. Cheap: it runs inside long computations, and
// shows the screen there about 60 times a second.
void ShowStatus(std::string_view text);

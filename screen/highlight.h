#pragma once

// The W command: turns the highlight of the FilterWindow on or off and redraws the view. While
// it is on, the view draws the pixels inside the window stretched over the greys 8..15 and the
// rest black (image_view.h), through every later redraw (F, P, N, X), and the status line says
// so.
void HighlightCommand();

// Writes the highlight's status text while the highlight is on; does nothing while it is off.
// The command loop calls it after every command, so the text comes back after a command that
// cleared or covered the status line. Keeps the drawing colour; leaves the empty fill.
void ShowHighlightStatus();

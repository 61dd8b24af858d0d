#pragma once

#include <string>
#include <string_view>

// Value entry on the prompt line. Both prompts clear (x, y - 3)-(x + 450, y + 9), write the
// prompt at (x, y), echo what is typed to its right, let the last character be erased with
// Backspace or Del, and clear the prompt line when they end. Neither can be cancelled.

// Reads a line of text, letters in upper case, in the current colour; echo at x + 120.
std::string PromptText(int x, int y, std::string_view prompt);

// Reads a non-negative decimal number (prompt in colour 12, echo in colour 15 at x + 170) and
// sets App().InputAccepted to whether it lies in min..max, reporting " Hodnota je mimo rozsah "
// when it does not. Returns the number typed, whether accepted or not; an empty entry is 0.
int PromptNumber(int x, int y, int min, int max, std::string_view prompt);

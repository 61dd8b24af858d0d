#pragma once

#include <string>

// Pictures drawn with the graphics layer for a file rather than a display: the command-line
// commands draw into the video memory and write it as a PNG. No display is opened.

// Clears both pages, puts the drawing state as a started display has it and sets the grey ramp
// (colour k is 4k + 3 of 63), so that a picture looks as the window would show it.
void StartPictureCanvas();

// Writes the visible page as a 640 x 480 PNG; false with a reason when the file cannot be
// written.
bool WritePicture(const std::string& path, std::string* error);

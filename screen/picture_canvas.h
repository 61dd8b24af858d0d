#pragma once

#include <memory>
#include <string>

#include "platform/outcome.h"
#include "platform/video_memory.h"
#include "screen/graphics.h"

// A picture drawn with the graphics layer for a file rather than a display: while the canvas
// lives, this thread's drawing goes into display memory and a drawing state of the canvas's
// own, so the command-line commands never touch what a window shows, and no display is opened.
class PictureCanvas {
 public:
  // Both pages clear, the drawing state as a started display has it and the grey ramp (colour
  // k is 4k + 3 of 63), so that a picture looks as the window would show it.
  PictureCanvas();

  // Writes the visible page as a 640 x 480 PNG; fails with a reason when the file cannot be
  // written.
  Outcome<void> Write(const std::string& path) const;

 private:
  std::unique_ptr<video::Memory> memory_;
  video::ScopedMemory drawInto_;
  gfx::ScopedDrawingState state_;
};

#include "screen/picture_canvas.h"

#include "platform/png_writer.h"
#include "platform/video_memory.h"
#include "screen/graphics.h"
#include "screen/layout.h"

void StartPictureCanvas() {
  video::ResetVram();
  gfx::ResetGraphics();
  SetGreyPalette();
}

bool WritePicture(const std::string& path, std::string* error) {
  return WritePagePng(path, video::Vram().pages[0], error);
}

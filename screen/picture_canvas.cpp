#include "screen/picture_canvas.h"

#include "platform/png_writer.h"
#include "platform/video_memory.h"
#include "screen/graphics.h"

void StartPictureCanvas() {
  video::ResetVram();
  gfx::ResetGraphics();
  for (int k = 0; k < video::kColourCount; ++k)
    gfx::SetRGBPalette(video::kColourRegister[k], 4 * k + 3, 4 * k + 3, 4 * k + 3);
}

bool WritePicture(const std::string& path, std::string* error) {
  return WritePagePng(path, video::Vram().pages[0], error);
}

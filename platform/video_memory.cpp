#include "platform/video_memory.h"

namespace video {

Memory& Vram() {
  static Memory memory;
  return memory;
}

std::array<std::uint32_t, kColourCount> ShownColours() {
  std::array<std::uint32_t, kColourCount> colours{};
  for (int k = 0; k < kColourCount; ++k) {
    const Rgb6& rgb = Vram().registers[kColourRegister[k]];
    colours[k] = (std::uint32_t{Expand6To8(rgb.r)} << 16) | (std::uint32_t{Expand6To8(rgb.g)} << 8) |
                 Expand6To8(rgb.b);
  }
  return colours;
}

void ResetVram() { Vram() = Memory{}; }

}  // namespace video

/*
 * Reaches the display memory through a pointer of each thread; null, its value in a new thread,
 * stands for the one shared memory.
 */
#include "platform/video_memory.h"

namespace video {

namespace {

Memory& DisplayMemory() {
  static Memory memory;
  return memory;
}

thread_local Memory* current = nullptr;

}  // namespace

Memory& Vram() { return current ? *current : DisplayMemory(); }

ScopedMemory::ScopedMemory(Memory& memory) : previous_(current) { current = &memory; }

// Nested scopes form a stack through previous_, so they must end in reverse order, on the thread
// that began them.
ScopedMemory::~ScopedMemory() { current = previous_; }

std::array<std::uint32_t, kColourCount> ShownColours() {
  std::array<std::uint32_t, kColourCount> colours{};
  for (int k = 0; k < kColourCount; ++k) {
    const Rgb6& rgb = Vram().registers[kColourRegister[k]];
    // Registers of 42, 0 and 63 expand to 170, 0 and 255, giving 0xAA00FF.
    colours[k] = (std::uint32_t{Expand6To8(rgb.r)} << 16) | (std::uint32_t{Expand6To8(rgb.g)} << 8) |
                 Expand6To8(rgb.b);
  }
  return colours;
}

void ResetVram() { Vram() = Memory{}; }

}  // namespace video

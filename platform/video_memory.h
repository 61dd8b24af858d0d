#pragma once

#include <array>
#include <cstdint>

// The display memory the program draws into and the backends show: two pages of 640 x 480
// colour indices (0..15) and the 6-bit colour registers. Page 0 is the visible page.
namespace video {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;
inline constexpr int kPageCount = 2;
inline constexpr int kColourCount = 16;
inline constexpr int kRegisterCount = 64;

using Page = std::array<std::uint8_t, kWidth * kHeight>;

struct Rgb6 {
  std::uint8_t r = 0, g = 0, b = 0;  // 0..63 each
};

struct Memory {
  std::array<Page, kPageCount> pages{};
  std::array<Rgb6, kRegisterCount> registers{};
};

// The display memory drawn into on this thread: the program's one display memory, which the
// backends show, unless a ScopedMemory of this thread puts another in its place.
Memory& Vram();

// While it lives, the thread draws into `memory` instead, so that a picture drawn for a file
// never touches what the window shows. Nests; restores what was current before.
class ScopedMemory {
 public:
  explicit ScopedMemory(Memory& memory);
  ~ScopedMemory();
  ScopedMemory(const ScopedMemory&) = delete;
  ScopedMemory& operator=(const ScopedMemory&) = delete;

 private:
  Memory* previous_;
};

// The register each of the 16 colours is shown through, as a VGA card maps them by default.
inline constexpr std::array<int, kColourCount> kColourRegister = {
    0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The 8-bit value a 6-bit register value is shown as.
constexpr std::uint8_t Expand6To8(std::uint8_t v) {
  return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}

// The colour of each of the 16 indices as 0xRRGGBB, read through the registers.
std::array<std::uint32_t, kColourCount> ShownColours();

// Clears both pages and every register.
void ResetVram();

}  // namespace video

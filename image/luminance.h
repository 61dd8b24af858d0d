#pragma once

#include <cmath>
#include <cstdint>

// The brightness of a colour, as every colour picture and palette becomes grey:
// 0.299 R + 0.587 G + 0.114 B.
inline double Luminance(double r, double g, double b) { return 0.299 * r + 0.587 * g + 0.114 * b; }

// The luminance of an 8-bit colour as an 8-bit grey, rounded half away from zero: the grey of a
// colour pixel of a PNG, a JPEG or a TIFF and of a PCX palette entry alike.
inline std::uint8_t LuminanceByte(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<std::uint8_t>(std::round(Luminance(r, g, b)));
}

// The luminance of a colour sample of either depth: 8-bit samples as LuminanceByte, deeper ones
// as a real.
template <typename Luma, typename Sample>
Luma LuminanceOf(const Sample* rgb) {
  if constexpr (sizeof(Luma) == 1) return LuminanceByte(rgb[0], rgb[1], rgb[2]);
  else return static_cast<Luma>(Luminance(rgb[0], rgb[1], rgb[2]));
}

#pragma once

#include <cstdint>

// How the decoder (korva-decode, decoder_main.cpp) hands a decoded plane to the process that
// started it. Its standard output is an anonymous file in memory that the caller made: the
// decoder sizes it once, to the plane's samples followed by the plane's two texts and a trailer,
// and writes the samples where they lie, so the caller maps them and copies nothing:
//   [samples: width * height samples of `type`, rows packed, row 0 the picture's top]
//   [kind: `kindBytes` bytes] [header: `headerBytes` bytes] [DecodedPlaneTrailer]
// The caller trusts none of it: the trailer is checked against the file's size and the
// picture's size before a sample is taken.

inline constexpr const char* kDecoderName = "korva-decode";
// The decoder's libvips code, a module that only its image mode loads, from the decoder's folder.
inline constexpr const char* kDecoderVipsModule = "korva-decode-vips.so";

// The decoder's exit codes besides 0: the file is refused (its standard error's first line says
// why), or the memory that the caller's own limit leaves ran out. Any other end is a crash.
inline constexpr int kDecoderRefused = 3;
inline constexpr int kDecoderOutOfMemory = 4;
// The line that precedes an out-of-memory end.
inline constexpr const char* kDecoderOutOfMemoryText = "not enough memory";

inline constexpr std::uint64_t kDecodedPlaneMagic = 0x4b4f52564450'0001ULL;  // "KORVDP", version 1

struct DecodedPlaneTrailer {
  std::uint64_t magic = kDecodedPlaneMagic;
  std::uint64_t sampleBytes = 0;
  std::uint64_t kindBytes = 0;
  std::uint64_t headerBytes = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  double scale = 1;
  double zero = 0;
  std::int64_t blank = 0;
  std::uint8_t type = 0;  // SampleType
  std::uint8_t hasBlank = 0;
  std::uint8_t rowsFromBottom = 0;
  std::uint8_t padding[5] = {};
};

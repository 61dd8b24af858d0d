#include "image/vips/jpeg2000_layout.h"

#include <cstdint>
#include <fstream>
#include <string_view>
#include <vector>

namespace {

// The start of the file that holds the main header's SIZ marker of any file worth reading.
constexpr std::size_t kHeadBytes = 1 << 16;

std::uint32_t Big(const std::vector<unsigned char>& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// Where the code stream starts: at 0 for a bare one (SOC), else in the JP2 file's contiguous
// code stream box (jp2c), found by walking the boxes; npos when there is none in the head.
std::size_t CodestreamStart(const std::vector<unsigned char>& bytes) {
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0x4F) return 0;
  static constexpr unsigned char kSignature[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' '};
  if (bytes.size() < sizeof kSignature || !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin()))
    return std::string_view::npos;
  for (std::size_t at = 0; at + 8 <= bytes.size();) {
    std::uint64_t length = Big(bytes, at, 4);
    std::size_t header = 8;
    if (length == 1 && at + 16 <= bytes.size()) {
      length = static_cast<std::uint64_t>(Big(bytes, at + 8, 4)) << 32 | Big(bytes, at + 12, 4);
      header = 16;
    }
    if (std::string_view(reinterpret_cast<const char*>(&bytes[at + 4]), 4) == "jp2c") return at + header;
    if (length < header) return std::string_view::npos;  // to the end of the file, or malformed
    at += static_cast<std::size_t>(length);
  }
  return std::string_view::npos;
}

}  // namespace

std::string Jpeg2000LayoutProblem(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<unsigned char> bytes(kHeadBytes);
  file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  const std::size_t start = CodestreamStart(bytes);
  // SOC, then SIZ: its length, capabilities, Xsiz, Ysiz, XOsiz, YOsiz, XTsiz, YTsiz, XTOsiz,
  // YTOsiz, Csiz, and Ssiz, XRsiz, YRsiz of each component.
  constexpr std::size_t kComponents = 4 + 2 + 2 + 8 * 4 + 2;
  if (start == std::string_view::npos || start + kComponents > bytes.size() || Big(bytes, start, 2) != 0xFF4F ||
      Big(bytes, start + 2, 2) != 0xFF51)
    return {};
  const std::size_t siz = start + 4 + 2 + 2;
  const std::uint32_t imageX = Big(bytes, siz + 8, 4), imageY = Big(bytes, siz + 12, 4);
  const std::uint32_t tileX = Big(bytes, siz + 24, 4), tileY = Big(bytes, siz + 28, 4);
  if (imageX != 0 || imageY != 0 || tileX != 0 || tileY != 0)
    return "a JPEG 2000 image or tile grid that does not start at the origin (offsets " + std::to_string(imageX) + "," +
           std::to_string(imageY) + " and " + std::to_string(tileX) + "," + std::to_string(tileY) + ")";
  const std::uint32_t components = Big(bytes, start + kComponents - 2, 2);
  for (std::uint32_t c = 0; c < components; ++c) {
    const std::size_t at = start + kComponents + 3 * static_cast<std::size_t>(c);
    if (at + 3 > bytes.size()) return {};
    if (bytes[at + 1] != 1 || bytes[at + 2] != 1)
      return "a JPEG 2000 component sampled at every " + std::to_string(bytes[at + 1]) + " x " + std::to_string(bytes[at + 2]) +
             " pixels";
  }
  return {};
}

#include "measure/window_mask.h"

#include <algorithm>
#include <cassert>
#include <utility>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace measure {

namespace {

// Whether a value v lies in the window low..low + span: (v - low) mod 256 <= span, one unsigned
// comparison a pixel.
inline std::uint64_t InWindowBit(std::uint8_t value, std::uint8_t low, std::uint8_t span) {
  return static_cast<std::uint8_t>(value - low) <= span;
}

// Packs `words` whole words of pixels, 64 pixels a word, a bit set for each pixel in the window,
// many pixels an instruction: subtract low, saturate away everything up to span, and
// the zero bytes are the pixels in the window. SSE2 belongs to every x86-64 processor; AVX2,
// twice as wide, is used where the processor has it.
#if defined(__x86_64__) && defined(__GNUC__)
void PackWordsSse2(const std::uint8_t* pixels, int words, std::uint8_t low, std::uint8_t span, std::uint64_t* out) {
  const __m128i lows = _mm_set1_epi8(static_cast<char>(low)), spans = _mm_set1_epi8(static_cast<char>(span));
  const __m128i zero = _mm_setzero_si128();
  for (int w = 0; w < words; ++w) {
    std::uint64_t word = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i values = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 64 * w + 16 * part));
      const __m128i beyond = _mm_subs_epu8(_mm_sub_epi8(values, lows), spans);
      const auto in = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(beyond, zero)));
      word |= static_cast<std::uint64_t>(in) << (16 * part);
    }
    out[w] = word;
  }
}

__attribute__((target("avx2"))) void PackWordsAvx2(const std::uint8_t* pixels, int words, std::uint8_t low,
                                                   std::uint8_t span, std::uint64_t* out) {
  const __m256i lows = _mm256_set1_epi8(static_cast<char>(low)), spans = _mm256_set1_epi8(static_cast<char>(span));
  const __m256i zero = _mm256_setzero_si256();
  for (int w = 0; w < words; ++w) {
    std::uint64_t word = 0;
    for (int part = 0; part < 2; ++part) {
      const __m256i values = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + 64 * w + 32 * part));
      const __m256i beyond = _mm256_subs_epu8(_mm256_sub_epi8(values, lows), spans);
      const auto in = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(beyond, zero)));
      word |= static_cast<std::uint64_t>(in) << (32 * part);
    }
    out[w] = word;
  }
}

// Chosen once, at start-up (static initialisers may run before the processor is examined, hence
// the explicit examination).
const auto PackWords = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? PackWordsAvx2 : PackWordsSse2;
}();
#else
void PackWords(const std::uint8_t* pixels, int words, std::uint8_t low, std::uint8_t span, std::uint64_t* out) {
  for (int w = 0; w < words; ++w) {
    std::uint64_t word = 0;
    for (int b = 0; b < 64; ++b) word |= InWindowBit(pixels[64 * w + b], low, span) << b;
    out[w] = word;
  }
}
#endif

// Packs fewer than 64 pixels into the low bits of a word.
std::uint64_t PackPart(const std::uint8_t* pixels, int count, std::uint8_t low, std::uint8_t span) {
  std::uint64_t word = 0;
  for (int b = 0; b < count; ++b) word |= InWindowBit(pixels[b], low, span) << b;
  return word;
}

// Packs one row of pixels into words.
void PackRow(const std::uint8_t* pixels, int width, std::uint8_t low, std::uint8_t span, std::uint64_t* words) {
  const int wholeWords = width / 64;
  PackWords(pixels, wholeWords, low, span, words);
  if (width % 64 != 0) words[wholeWords] = PackPart(pixels + 64 * wholeWords, width % 64, low, span);
}

}  // namespace

WindowMask::WindowMask(int width, int height)
    : width_(width),
      height_(height),
      wordsPerRow_((width + 63) / 64),
      bits_(static_cast<std::size_t>(wordsPerRow_) * static_cast<std::size_t>(height)) {
  assert(width >= 0 && height >= 0);
}

WindowMask WindowMask::Build(const GreyView& image, const BrightnessWindow& window) {
  const GreyTile whole{image, 0, 0};
  return BuildFromTiles(image.width, image.height, std::span(&whole, 1), window);
}

WindowMask WindowMask::BuildFromTiles(int width, int height, std::span<const GreyTile> tiles,
                                      const BrightnessWindow& window) {
  WindowMask mask(width, height);
  const int low = std::max(window.low, 0), high = std::min(window.high, 255);
  if (low > high) return mask;
  const auto low8 = static_cast<std::uint8_t>(low), span8 = static_cast<std::uint8_t>(high - low);
  std::vector<std::uint64_t> packed;
  for (const GreyTile& tile : tiles) {
    const GreyView& view = tile.view;
    assert(tile.column >= 0 && tile.row >= 0 && tile.column + view.width <= width && tile.row + view.height <= height);
    if (view.width == 0) continue;
    const int shift = tile.column % 64;
    packed.assign(static_cast<std::size_t>((view.width + 63) / 64) + 1, 0);
    for (int y = 0; y < view.height; ++y) {
      std::uint64_t* target = mask.bits_.data() + static_cast<std::size_t>(tile.row + y) * mask.wordsPerRow_ + tile.column / 64;
      const std::uint8_t* pixels = view.pixels + y * view.stride;
      if (shift == 0) {
        // A tile starting at a word's first bit owns its whole words; a last part word may be
        // shared with the tile to its right.
        const int wholeWords = view.width / 64;
        PackWords(pixels, wholeWords, low8, span8, target);
        if (view.width % 64 != 0) target[wholeWords] |= PackPart(pixels + 64 * wholeWords, view.width % 64, low8, span8);
        continue;
      }
      PackRow(pixels, view.width, low8, span8, packed.data());
      const int words = (view.width + shift + 63) / 64;
      for (int w = 0; w < words; ++w) {
        const std::uint64_t below = w > 0 ? packed[w - 1] >> (64 - shift) : 0;
        target[w] |= (packed[w] << shift) | below;
      }
    }
  }
  return mask;
}

void WindowMask::Intersect(const WindowMask& other) {
  assert(other.width_ == width_ && other.height_ == height_);
  for (std::size_t w = 0; w < bits_.size(); ++w) bits_[w] &= other.bits_[w];
}

WindowMask WindowMask::FromRowWords(int width, int height, std::vector<std::uint64_t> words) {
  // Made empty and given its size afterwards, so that no second mask's worth of bits is ever held.
  WindowMask mask(0, 0);
  mask.width_ = width;
  mask.height_ = height;
  mask.wordsPerRow_ = (width + 63) / 64;
  assert(words.size() == static_cast<std::size_t>(mask.wordsPerRow_) * static_cast<std::size_t>(height));
  mask.bits_ = std::move(words);
  // The counters rely on the bits past the width being clear.
  if (width % 64 != 0) {
    const std::uint64_t kept = (std::uint64_t{1} << (width % 64)) - 1;
    for (int row = 0; row < height; ++row)
      mask.bits_[static_cast<std::size_t>(row) * mask.wordsPerRow_ + mask.wordsPerRow_ - 1] &= kept;
  }
  return mask;
}

WindowMask WindowMask::UpsideDown() const {
  std::vector<std::uint64_t> words(bits_.size());
  const auto wordsPerRow = static_cast<std::size_t>(wordsPerRow_);
  for (int row = 0; row < height_; ++row)
    std::copy_n(Row(row), wordsPerRow, words.data() + static_cast<std::size_t>(height_ - 1 - row) * wordsPerRow);
  return FromRowWords(width_, height_, std::move(words));
}

void WindowMask::TurnUpsideDown() {
  const auto wordsPerRow = static_cast<std::ptrdiff_t>(wordsPerRow_);
  for (int top = 0, bottom = height_ - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(bits_.begin() + top * wordsPerRow, bits_.begin() + (top + 1) * wordsPerRow, bits_.begin() + bottom * wordsPerRow);
}

}  // namespace measure

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The pixels a window selects, one bit a pixel: what every count and measure of the program
// works on, whatever selected them (grey levels, values, the quiet Sun's intensity, an outline).
namespace measure {

// A grey image of any size: row y (0-based) starts at pixels + y * stride.
struct GreyView {
  const std::uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;
};

// The brightness values low..high, both included, that belong to the spot. A window with
// low > high holds no value.
struct BrightnessWindow {
  int low = 0;
  int high = 255;
};

// A part of a larger grey image, with the 0-based column and row of its top-left pixel there.
struct GreyTile {
  GreyView view;
  int column = 0;
  int row = 0;
};

// Which pixels of an image lie in a brightness window, one bit a pixel, built once per image and
// window and then counted over as often as needed.
class WindowMask {
 public:
  static WindowMask Build(const GreyView& image, const BrightnessWindow& window);
  // The mask of a width x height image held in tiles that together cover it once, such as an
  // image kept in blocks; a pixel no tile covers is outside the window.
  static WindowMask BuildFromTiles(int width, int height, std::span<const GreyTile> tiles,
                                   const BrightnessWindow& window);

  // The mask of a width x height image from its rows already packed, WordsPerRowFor(width)
  // words a row in the form Row() gives them; bits past the width are cleared. For masks that
  // select by something other than a grey level (values, quiet-Sun intensity, the outline).
  static WindowMask FromRowWords(int width, int height, std::vector<std::uint64_t> words);
  static int WordsPerRowFor(int width) { return (width + 63) / 64; }

  int width() const { return width_; }
  int height() const { return height_; }

  // Keeps only the pixels that are in both masks (of the same size), such as a window's pixels
  // that also hold a defined value.
  void Intersect(const WindowMask& other);

  // The same pixels with the order of the rows reversed: row r of the result is row
  // height - 1 - r of this mask. Counting a picture whose rows are numbered from the bottom
  // (FITS) in that numbering's order lays its grids from the bottom row.
  WindowMask UpsideDown() const;
  // The same, in place: no second mask's worth of bits is made.
  void TurnUpsideDown();

  // Whether the pixel at the 0-based column and row lies in the window.
  bool InWindow(int column, int row) const {
    return (bits_[static_cast<std::size_t>(row) * wordsPerRow_ + column / 64] >> (column % 64)) & 1;
  }

  // Row `row` (0-based) as words: bit b of word w is column 64 w + b; bits past the width are 0.
  const std::uint64_t* Row(int row) const { return bits_.data() + static_cast<std::size_t>(row) * wordsPerRow_; }
  int WordsPerRow() const { return wordsPerRow_; }

 private:
  WindowMask(int width, int height);

  int width_ = 0;
  int height_ = 0;
  int wordsPerRow_ = 0;
  std::vector<std::uint64_t> bits_;
};

}  // namespace measure

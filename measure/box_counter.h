#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Box counting over any grey image: how many square boxes of a grid hold at least one pixel
// whose brightness lies in a window. It knows nothing of the screen, the keys or the program
// state; the window program and the command line both count through it.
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

// An inclusive rectangle of columns x1..x2 and rows y1..y2, counted from 1 as the program shows
// them; x1 <= x2 and y1 <= y2. Parts of it beyond the image hold no pixels.
struct Region {
  int x1 = 1, y1 = 1, x2 = 1, y2 = 1;
};

// The seed grid of a raster over a region: `columns` boxes per row and `rows` per column, each
// the corner difference (x2 - x1, not the inclusive width) divided by the raster and rounded to
// the nearest integer, halves away from zero. Box (i, j) covers columns x1 + i * raster ..
// x1 + i * raster + raster - 1 and rows likewise, so the last boxes may reach past the region
// (their pixels there count, as far as they lie in the image) and the last columns or rows of
// the region may lie in no box.
struct SeedGrid {
  int columns = 0;
  int rows = 0;
};

// The seed grid for a raster of at least 1.
SeedGrid SeedGridFor(const Region& region, int raster);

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

// The occupied boxes of the seed grid of `raster` (at least 1) over the region. Pixels beyond the
// image never count.
std::int64_t CountSeedBoxes(const WindowMask& mask, const Region& region, int raster);

// The occupied boxes of the seed grid among box columns firstColumn .. endColumn - 1 (all box
// rows), so that a caller can count a grid in slices; 0 <= firstColumn <= endColumn <= columns.
std::int64_t CountSeedBoxColumns(const WindowMask& mask, const Region& region, int raster, int firstColumn,
                                 int endColumn);

// The occupied boxes of the covering grid of `raster` with the origin (dx, dy), 0 <= dx, dy <
// raster: box corners at (x1 - dx + k raster, y1 - dy + j raster), each box cut to the region, so
// that every pixel of the region lies in exactly one box and only region pixels count.
std::int64_t CountCoveringBoxes(const WindowMask& mask, const Region& region, int raster, int dx, int dy);

// Which boxes of the covering grid count: every box, cut to the region at its edges (the default),
// or only the boxes that lie wholly inside the region, so that no part-box at the edge is counted
// as a whole one.
enum class Boxes { Cut, Whole };

// The occupied boxes of the covering grid of `raster` with the origin (dx, dy) that lie wholly
// inside the region: those with corners (x1 - dx + k raster, y1 - dy + j raster) from the region's
// first column and row on whose last column and row are the region's at most.
std::int64_t CountWholeBoxes(const WindowMask& mask, const Region& region, int raster, int dx, int dy);

// CountCoveringBoxes or CountWholeBoxes.
std::int64_t CountBoxesOf(Boxes boxes, const WindowMask& mask, const Region& region, int raster, int dx, int dy);

// A raster larger than a side of the region lays at most one box edge inside that side, so its
// shifts along it that lay none give one and the same cut, and only min(raster, side) of them
// differ. The class of a shift 0 <= shift < raster along a side of `side` pixels: the shift itself
// for a raster no larger than the side; otherwise 0 for the shifts that lay no edge inside the side
// and 1 .. side - 1 for those that cut it (after side - class of its pixels).
inline int ShiftClass(int shift, int raster, std::int64_t side) {
  if (raster <= side) return shift;
  const std::int64_t uncut = raster - side;
  return shift > uncut ? static_cast<int>(shift - uncut) : 0;
}

// The number of shift classes of a raster along a side, and the smallest shift of a class.
inline int ShiftClassCount(int raster, std::int64_t side) { return static_cast<int>(std::min<std::int64_t>(raster, side)); }
inline int FirstShiftOfClass(int shiftClass, int raster, std::int64_t side) {
  if (raster <= side || shiftClass == 0) return shiftClass;
  return static_cast<int>(shiftClass + (raster - side));
}

// The counts of the covering grid of a raster at every class of its origins over a region, made
// in one pass over the region in the time and memory of the region, however large the raster:
// `columns` x `rows` classes (ShiftClassCount along each side), the count of class (cx, cy) at
// index cy * columns + cx.
struct OriginTable {
  int raster = 0;
  std::int64_t width = 0, height = 0;  // the region's sides
  int columns = 0, rows = 0;
  std::vector<std::int64_t> counts;

  // CountCoveringBoxes at the origin (dx, dy), 0 <= dx, dy < raster.
  std::int64_t At(int dx, int dy) const {
    return counts[static_cast<std::size_t>(ShiftClass(dy, raster, height)) * columns + ShiftClass(dx, raster, width)];
  }
};

// With Boxes::Whole a class counts CountWholeBoxes at its shifts (none for a raster larger than a
// side, which lays no whole box).
OriginTable CountOriginTable(const WindowMask& mask, const Region& region, int raster, Boxes boxes = Boxes::Cut);

// CountCoveringBoxes for every origin, raster * raster counts at index dy * raster + dx.
std::vector<std::int64_t> CountAllOrigins(const WindowMask& mask, const Region& region, int raster);

}  // namespace measure

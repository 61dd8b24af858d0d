#include "measure/boundary_mask.h"

#include <cstdint>
#include <vector>

namespace measure {

WindowMask BoundaryMask(const WindowMask& selection) {
  const int width = selection.width(), height = selection.height(), wordsPerRow = selection.WordsPerRow();
  std::vector<std::uint64_t> words(static_cast<std::size_t>(wordsPerRow) * static_cast<std::size_t>(height));
  const std::vector<std::uint64_t> none(static_cast<std::size_t>(wordsPerRow), 0);
  for (int row = 0; row < height; ++row) {
    const std::uint64_t* here = selection.Row(row);
    // Rows beyond the image hold nothing, so the first and last rows are all outline.
    const std::uint64_t* above = row > 0 ? selection.Row(row - 1) : none.data();
    const std::uint64_t* below = row + 1 < height ? selection.Row(row + 1) : none.data();
    std::uint64_t* out = words.data() + static_cast<std::size_t>(row) * wordsPerRow;
    for (int w = 0; w < wordsPerRow; ++w) {
      // Bit b of `left` is the pixel left of bit b, that of `right` the pixel right of it; the
      // bits past the width are clear, and column -1 lies outside, so both edges read as empty.
      const std::uint64_t left = (here[w] << 1) | (w > 0 ? here[w - 1] >> 63 : 0);
      const std::uint64_t right = (here[w] >> 1) | (w + 1 < wordsPerRow ? here[w + 1] << 63 : 0);
      const std::uint64_t inside = here[w] & left & right & above[w] & below[w];
      out[w] = here[w] & ~inside;
    }
  }
  return WindowMask::FromRowWords(width, height, std::move(words));
}

}  // namespace measure

#pragma once

#include <cstdint>
#include <vector>

#include "core/sample_view.h"
#include "measure/box_counter.h"

// The physical values of a window's selected pixels, gathered while a frame counted in blocks of
// rows passes (block_masks.h): what the features' sums read where no plane is held. Row r's
// selected pixels, from the left, hold values[rowStart[r]] onwards.
struct SelectedValues {
  std::vector<double> values;
  std::vector<std::int64_t> rowStart;  // one more than the plane's rows

  // The values of the selected pixels from (row, column) on, the pixel there selected.
  const double* At(const measure::WindowMask& selection, int row, int column) const;
};

// Takes the values of each block's selected pixels as the blocks pass, in whatever order they
// come, and puts them in the plane's order at the end.
class SelectedValueGatherer {
 public:
  // The block of rows top, top + 1, ... and the window's mask of it.
  void Add(const SampleView& rows, int top, const measure::WindowMask& part);
  // Every block added: the values in the order of the mask they make.
  SelectedValues Finish(const measure::WindowMask& mask);

 private:
  struct Block {
    int top = 0;
    std::vector<double> values;
  };
  std::vector<Block> blocks_;
};

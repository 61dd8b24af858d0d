/*
 * Turns the selected pixels of a region into non-negative weights, a row at a time, for the
 * multifractal spectrum. WeightRowsOf returns a function that reads a row's physical values and
 * has WeighRow overwrite them in place with weights. WeighedMask runs that same function over the
 * region, so its bits mark exactly the pixels whose weight is above 0. SpectrumLimitProblem works
 * from the request and the region's size alone, so it can be asked before any pixel is weighed.
 */
#include "count/count_multifractal.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "measure/sample_values.h"
#include "platform/parallel_chunks.h"
#include "platform/processor_share.h"

namespace {

// I_QS(mu) at the pixel, 0 off the disk.
double QuietSunAt(const RelativeScale& sun, int column, int row) {
  const double dx = column - sun.disk.centreColumn, dy = row - sun.disk.centreRow;
  const double d2 = dx * dx + dy * dy, r2 = sun.disk.radius * sun.disk.radius;
  // Written as a negated comparison so that a NaN distance also gives 0; past it the square root's
  // argument is above 0 and at most 1.
  if (!(d2 < r2)) return 0;
  return sun.profile.At(std::sqrt(1 - d2 / r2));
}

// Turns the physical values of a row's pixels, from column `first` on, into their weights:
// weigh(v, column) for a pixel the mask's row `words` selects, where that is above 0; 0 for every
// other pixel. An undefined pixel (NaN) weighs nothing, as its weight is not above 0. The mask is
// taken a word of 64 pixels at a time: a word wholly selected, or wholly not, needs no bit of it.
template <typename Weigh>
void WeighRow(const std::uint64_t* words, int first, std::span<double> values, const Weigh& weigh) {
  const int end = first + static_cast<int>(values.size());
  for (int column = first; column < end;) {
    const int stop = std::min(end, (column / 64 + 1) * 64);
    const int from = column % 64, count = stop - column;
    // For columns 70 to 199 the first piece has stop 128, from 6 and count 58, so `wanted` is bits
    // 6 to 63. A full word is handled apart because shifting a 64-bit value by 64 is undefined.
    const std::uint64_t wanted = (count == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << count) - 1)) << from;
    const std::uint64_t selected = words[column / 64] & wanted;
    double* v = values.data() + (column - first);
    if (selected == wanted) {
      for (int i = 0; i < count; ++i) {
        const double w = weigh(v[i], column + i);
        v[i] = w > 0 ? w : 0;
      }
    } else if (selected == 0) {
      std::fill(v, v + count, 0.0);
    } else {
      for (int i = 0; i < count; ++i) {
        const double w = weigh(v[i], column + i);
        // The weight is worked out even for an unselected pixel, then dropped; `&` binds before
        // `&&`, so the mask bit is tested first.
        v[i] = (selected >> (from + i)) & 1 && w > 0 ? w : 0;
      }
    }
    column = stop;
  }
}

}  // namespace

measure::WeightRows WeightRowsOf(const SampleView& samples, const measure::WindowMask& mask,
                                 const measure::Region& region, bool fromBottom, WeightKind weight,
                                 const RelativeScale* sun) {
  // The samples and the mask are held by reference and `sun` as a pointer, so they must outlive
  // the returned function; the region is copied.
  return [&samples, &mask, region, fromBottom, weight, sun](std::int64_t y, std::span<double> out) {
    // With y1 = 11 and y2 = 20, y = 0 is plane row 19 from the bottom or row 10 from the top.
    const int row = fromBottom ? region.y2 - 1 - static_cast<int>(y) : region.y1 - 1 + static_cast<int>(y);
    const int first = region.x1 - 1;
    measure::ReadPhysicalValues(samples, row, first, static_cast<int>(out.size()), out.data());
    const std::uint64_t* words = mask.Row(row);
    switch (weight) {
      case WeightKind::Abs: WeighRow(words, first, out, [](double v, int) { return std::abs(v); }); return;
      case WeightKind::Value: WeighRow(words, first, out, [](double v, int) { return v; }); return;
      case WeightKind::Deficit:
        WeighRow(words, first, out, [sun, row](double v, int column) {
          // Without a profile, or off the disk, the weight is -v, so only negative values weigh
          // there.
          return (sun != nullptr ? QuietSunAt(*sun, column, row) : 0) - v;
        });
        return;
    }
  };
}

measure::WindowMask WeighedMask(const SampleView& samples, const measure::WindowMask& mask,
                                const measure::Region& region, WeightKind weight, const RelativeScale* sun) {
  const int words = measure::WindowMask::WordsPerRowFor(mask.width());
  std::vector<std::uint64_t> bits(static_cast<std::size_t>(words) * static_cast<std::size_t>(mask.height()), 0);
  // Rows are asked for from the top, so that `y - firstRow` below comes back as plane row y, whose
  // words are written.
  const measure::WeightRows rows = WeightRowsOf(samples, mask, region, false, weight, sun);
  // Bands of rows on threads of their own; each row's words are its own.
  constexpr int kRowsABand = 16;
  // Rounded up: for rows 1 to 40 this gives 3 bands, the last holding 8 rows.
  const int firstRow = region.y1 - 1, bands = (region.y2 - firstRow + kRowsABand - 1) / kRowsABand;
  const ProcessorShare share;
  constexpr std::int64_t kPixelsAThread = 1 << 17;
  const std::int64_t pixels = static_cast<std::int64_t>(region.x2 - region.x1 + 1) * (region.y2 - firstRow);
  RunChunks(static_cast<std::size_t>(bands), share.ThreadsFor(pixels, kPixelsAThread), [&](std::size_t band) {
    std::vector<double> row(static_cast<std::size_t>(region.x2 - region.x1 + 1));
    const int top = firstRow + static_cast<int>(band) * kRowsABand;
    for (int y = top; y < std::min(top + kRowsABand, region.y2); ++y) {
      rows(y - firstRow, row);
      std::uint64_t* out = bits.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(words);
      for (std::size_t x = 0; x < row.size(); ++x) {
        const std::size_t column = static_cast<std::size_t>(region.x1 - 1) + x;
        // Columns count from the plane's left edge, not the region's, as in the source mask; bits
        // outside the region stay 0.
        out[column / 64] |= static_cast<std::uint64_t>(row[x] > 0) << (column % 64);
      }
    }
  });
  return measure::WindowMask::FromRowWords(mask.width(), mask.height(), std::move(bits));
}

std::optional<std::string> SpectrumLimitProblem(const CountRequest& request, const measure::Region& region) {
  if (request.measureKind != MeasureKind::Multifractal) return std::nullopt;
  const std::int64_t width = static_cast<std::int64_t>(region.x2) - region.x1 + 1;
  const std::int64_t height = static_cast<std::int64_t>(region.y2) - region.y1 + 1;
  // The same fallback as the measurement's, so the estimate is for the moments that will be
  // computed.
  const std::size_t moments = request.moments ? request.moments->size() : DefaultMoments().size();
  const std::uint64_t bytes = measure::SpectrumBytes(request.plan, width, height, moments);
  const std::optional<std::string> problem = measure::MemoryProblem(bytes);
  if (!problem) return std::nullopt;
  return "--measure multifractal over this region " + *problem;
}

#include "measure/box_sums.h"

#include <algorithm>
#include <cassert>
#include <numeric>
#include <thread>

#include "platform/parallel_chunks.h"

namespace measure {

namespace {

std::int64_t BoxesAlong(std::int64_t length, int raster) { return (length + raster - 1) / raster; }

// The finest raster of the list that `raster` is a multiple of, or -1.
int JoinedFrom(std::span<const int> rasters, int raster) {
  int best = -1;
  for (std::size_t k = 0; k < rasters.size(); ++k) {
    const int r = rasters[k];
    if (r < raster && raster % r == 0 && (best < 0 || r > rasters[static_cast<std::size_t>(best)]))
      best = static_cast<int>(k);
  }
  return best;
}

// The boxes of `coarse` as the joined m x m boxes of `fine`, m = coarse.raster / fine.raster: the
// coarse rows [firstRow, endRow).
void Join(const BoxSums& fine, BoxSums* coarse, std::int64_t firstRow, std::int64_t endRow) {
  const std::int64_t m = coarse->raster / fine.raster;
  std::fill(coarse->sums.begin() + firstRow * coarse->columns, coarse->sums.begin() + endRow * coarse->columns, 0.0);
  for (std::int64_t j = firstRow * m; j < std::min(endRow * m, fine.rows); ++j) {
    double* out = coarse->sums.data() + (j / m) * coarse->columns;
    const double* in = fine.sums.data() + j * fine.columns;
    for (std::int64_t i = 0; i < fine.columns; ++i) out[i / m] += in[i];
  }
}

// The sums along a line of the windows of w values that meet it: out[u], 0 <= u < n + w - 1, is
// the sum of in[u - w + 1 .. u] (cut to the line). The line is padded with w - 1 zeros on each
// side and cut into blocks of w; a window is the tail of one block (summed from its end) and the
// head of the next (summed from its start), so each value costs three additions whatever w is.
void SlideLine(const double* in, std::int64_t n, int w, double* out, std::vector<double>& head,
               std::vector<double>& tail) {
  const std::int64_t padded = n + 2 * static_cast<std::int64_t>(w - 1);
  const std::int64_t length = (padded + w - 1) / w * w;
  head.assign(static_cast<std::size_t>(length), 0);
  tail.assign(static_cast<std::size_t>(length), 0);
  const auto at = [&](std::int64_t i) {
    const std::int64_t x = i - (w - 1);
    return x >= 0 && x < n ? in[x] : 0.0;
  };
  for (std::int64_t start = 0; start < length; start += w) {
    double sum = 0;
    for (std::int64_t i = start; i < start + w; ++i) head[static_cast<std::size_t>(i)] = sum += at(i);
    sum = 0;
    for (std::int64_t i = start + w - 1; i >= start; --i) tail[static_cast<std::size_t>(i)] = sum += at(i);
  }
  for (std::int64_t u = 0; u < n + w - 1; ++u)
    out[u] = u % w == 0 ? tail[static_cast<std::size_t>(u)]
                        : tail[static_cast<std::size_t>(u)] + head[static_cast<std::size_t>(u + w - 1)];
}

}  // namespace

CoveringBoxSums::CoveringBoxSums(std::int64_t width, std::int64_t height, std::span<const int> rasters)
    : width_(width), height_(height), rasters_(rasters.begin(), rasters.end()) {
  for (const int raster : rasters_) {
    assert(raster >= 1);
    joinedFrom_.push_back(JoinedFrom(rasters_, raster));
    if (joinedFrom_.back() < 0 && bandRows_ <= height) bandRows_ = std::lcm(bandRows_, std::int64_t{raster});
    BoxSums grid{raster, BoxesAlong(width, raster), BoxesAlong(height, raster), {}};
    grid.sums.resize(static_cast<std::size_t>(grid.columns * grid.rows));
    grids_.push_back(std::move(grid));
  }
  bandRows_ = std::clamp<std::int64_t>(bandRows_, 1, std::max<std::int64_t>(height, 1));
}

void CoveringBoxSums::AddRow(std::int64_t y, std::span<const double> weights) {
  assert(static_cast<std::int64_t>(weights.size()) == width_);
  for (std::size_t k = 0; k < grids_.size(); ++k) {
    if (joinedFrom_[k] >= 0) continue;
    BoxSums& grid = grids_[k];
    const std::int64_t raster = grid.raster;
    assert(y >= 0 && y / raster < grid.rows);
    double* out = grid.sums.data() + (y / raster) * grid.columns;
    if (raster == 1) {
      std::copy(weights.begin(), weights.end(), out);
      continue;
    }
    // A box row's first row of pixels comes first.
    if (y % raster == 0) std::fill(out, out + grid.columns, 0.0);
    for (std::int64_t i = 0; i < grid.columns; ++i) {
      const std::int64_t first = i * raster, end = std::min(first + raster, width_);
      out[i] += std::accumulate(weights.begin() + first, weights.begin() + end, 0.0);
    }
  }
  ++rowsAdded_;
}

std::vector<BoxSums> CoveringBoxSums::Finish(unsigned threads) {
  assert(rowsAdded_ == height_);
  std::vector<std::size_t> order(grids_.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rasters_[a] < rasters_[b]; });
  // Each coarse row of boxes is its own, so that bands of them may be joined at once.
  constexpr std::int64_t kRowsABand = 16;
  for (const std::size_t k : order) {
    if (joinedFrom_[k] < 0) continue;
    const BoxSums& fine = grids_[static_cast<std::size_t>(joinedFrom_[k])];
    BoxSums* coarse = &grids_[k];
    const auto bands = static_cast<std::size_t>((coarse->rows + kRowsABand - 1) / kRowsABand);
    RunChunks(bands, threads, [&](std::size_t band) {
      const auto first = static_cast<std::int64_t>(band) * kRowsABand;
      Join(fine, coarse, first, std::min(first + kRowsABand, coarse->rows));
    });
  }
  return std::move(grids_);
}

void SlideBoxes(const WeightPlane& plane, int bx, int by, unsigned threads, SlidingSums* slid) {
  assert(bx >= 1 && by >= 1);
  slid->bx = bx;
  slid->by = by;
  slid->columns = plane.width + bx - 1;
  slid->rows = plane.height + by - 1;
  const std::int64_t columns = slid->columns, rows = slid->rows;
  slid->sums.resize(static_cast<std::size_t>(rows * columns));
  const auto row = [&](std::int64_t t) { return slid->sums.data() + t * columns; };
  // Along the rows first: row t of the sums along the rows is region row t - (by - 1), zeros
  // beyond the region, in whole blocks of by rows. They are made as they are needed.
  const std::int64_t paddedRows = plane.height + 2 * static_cast<std::int64_t>(by - 1);
  const std::int64_t blocks = (paddedRows + by - 1) / by;
  struct AlongRows {
    std::vector<double> head, tail;
  };
  const auto alongRow = [&](std::int64_t t, double* out, AlongRows& room) {
    const std::int64_t y = t - (by - 1);
    if (y >= 0 && y < plane.height) SlideLine(plane.Row(y), plane.width, bx, out, room.head, room.tail);
    else std::fill_n(out, columns, 0.0);
  };
  if (by == 1) {
    constexpr std::int64_t kRowsABand = 16;
    RunChunks(static_cast<std::size_t>((rows + kRowsABand - 1) / kRowsABand), threads, [&](std::size_t band) {
      AlongRows room;
      const auto first = static_cast<std::int64_t>(band) * kRowsABand;
      for (std::int64_t t = first; t < std::min(first + kRowsABand, rows); ++t) alongRow(t, row(t), room);
    });
    return;
  }
  // Then down the columns, by the same blocks: output row t of a block is the tail of the block
  // from row t (summed from its last row up) and, past its first row, the head of the next block
  // to row t - 1 (summed from its first row down). Each block is its own.
  const auto outputBlocks = static_cast<std::size_t>((rows + by - 1) / by);
  RunChunks(outputBlocks, threads, [&](std::size_t block) {
    const std::int64_t start = static_cast<std::int64_t>(block) * by;
    AlongRows room;
    std::vector<double> running(static_cast<std::size_t>(columns)), own(static_cast<std::size_t>(columns));
    for (std::int64_t t = by - 1; t >= 0; --t) {
      if (t == by - 1) {
        alongRow(start + t, running.data(), room);
      } else {
        alongRow(start + t, own.data(), room);
        for (std::size_t u = 0; u < running.size(); ++u) running[u] = own[u] + running[u];
      }
      if (start + t < rows) std::copy(running.begin(), running.end(), row(start + t));
    }
    if (start + by >= blocks * by) return;
    alongRow(start + by, running.data(), room);
    for (std::int64_t t = 1; t < by && start + t < rows; ++t) {
      double* out = row(start + t);
      for (std::int64_t u = 0; u < columns; ++u) out[u] = out[u] + running[static_cast<std::size_t>(u)];
      alongRow(start + by + t, own.data(), room);
      for (std::size_t u = 0; u < running.size(); ++u) running[u] = own[u] + running[u];
    }
  });
}

std::uint64_t SlidingBytes(std::int64_t width, std::int64_t height, int bx, int by) {
  const auto columns = static_cast<std::uint64_t>(width + bx - 1);
  const auto rows = static_cast<std::uint64_t>(height + by - 1);
  // The plane of sums, and a few rows of working room on each thread.
  const auto processors = static_cast<std::uint64_t>(std::max(1u, std::thread::hardware_concurrency()));
  return 8 * columns * (rows + 8 * processors);
}

}  // namespace measure

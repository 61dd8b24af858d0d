#include "measure/multifractal_measure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>

#include "measure/box_moments.h"
#include "measure/grid_origins.h"
#include "measure/origin_classes.h"
#include "measure/slope_fit.h"
#include "platform/parallel_chunks.h"
#include "platform/processor_share.h"

namespace measure {

namespace {

void Reach(const SeriesCheckpoint& checkpoint) {
  if (checkpoint) checkpoint();
}

std::int64_t Modulo(std::int64_t a, std::int64_t m) { return ((a % m) + m) % m; }

// The moments of one raster at each of its shift classes (one class for the grid at (0, 0)), and
// what they give at each q: values[c * moments + k].
struct RasterMoments {
  int raster = 0;
  int columns = 1, rows = 1;
  std::vector<std::int64_t> occupied;
  std::vector<MomentValues> values;
};

// Boxes are summed in chunks of this many (or bands of rows of about as many pixels), each chunk's
// moments on their own and the chunks' then added in their order, so that the figures are the
// same whatever the number of threads that sums them.
constexpr std::size_t kChunkBoxes = std::size_t{1} << 15;

std::size_t ChunksOf(std::size_t count) { return std::max<std::size_t>(1, (count + kChunkBoxes - 1) / kChunkBoxes); }

std::span<const double> Chunk(std::span<const double> boxes, std::size_t c) {
  const std::size_t first = c * kChunkBoxes;
  return boxes.subspan(first, std::min(kChunkBoxes, boxes.size() - first));
}

WeightRange RangeOf(std::span<const double> sums, unsigned threads) {
  std::vector<WeightRange> parts(ChunksOf(sums.size()));
  RunChunks(parts.size(), threads, [&](std::size_t c) { parts[c].Add(Chunk(sums, c)); });
  WeightRange range;
  for (const WeightRange& part : parts) range.Add(part);
  return range;
}

// The moments of the boxes `sums`, chunk by chunk on up to `threads` threads.
BoxMoments MomentsOf(const MomentSummer& summer, std::span<const double> sums, unsigned threads) {
  std::vector<BoxMoments> parts(ChunksOf(sums.size()), summer.Start());
  RunChunks(parts.size(), threads, [&](std::size_t c) { summer.Add(Chunk(sums, c), &parts[c]); });
  BoxMoments moments = summer.Start();
  for (const BoxMoments& part : parts) Join(part, &moments);
  return moments;
}

// The figures of a raster's classes from their moments, each class its boxes' own.
RasterMoments ValuesOf(int raster, int columns, int rows, std::span<const double> q, const MomentSummer* summer,
                       const std::vector<BoxMoments>& classes) {
  RasterMoments r{raster, columns, rows, {}, {}};
  r.values.resize(classes.size() * q.size());
  for (std::size_t c = 0; c < classes.size(); ++c) {
    r.occupied.push_back(classes[c].occupied);
    if (classes[c].occupied == 0) continue;
    for (std::size_t k = 0; k < q.size(); ++k) r.values[c * q.size() + k] = summer->ValuesAt(classes[c], k);
  }
  return r;
}

// Every shift class of a raster from the sliding sums of its boxes (made in `slid`, whose memory
// the next raster takes again): the rectangle at plane index (u, v) is a box of the shift (sx, sy)
// with bx - 1 - u = sx and by - 1 - v = sy modulo the box's sides.
// With whole boxes only the rectangles from the region's first column and row to its last hold
// a box of the grid (p and q from 0 to the side less the raster): none for a raster longer than
// a side. The rows of shifts go to threads of their own, each gathering the boxes of a few
// neighbouring shifts at once (those whose boxes share the plane's cache lines); a raster of one
// class (the pixels) has its chunks summed on the threads instead.
RasterMoments AtEveryShift(const WeightPlane& plane, int raster, std::span<const double> q, Boxes boxes,
                           unsigned threads, SlidingSums* slid) {
  const int bx = ShiftClassCount(raster, plane.width), by = ShiftClassCount(raster, plane.height);
  std::vector<BoxMoments> classes(static_cast<std::size_t>(bx) * static_cast<std::size_t>(by));
  const bool whole = boxes == Boxes::Whole;
  if (whole && (raster > plane.width || raster > plane.height)) return ValuesOf(raster, bx, by, q, nullptr, classes);
  SlideBoxes(plane, bx, by, threads, slid);
  const std::int64_t firstU = whole ? bx - 1 : 0, endU = whole ? plane.width : slid->columns;
  const std::int64_t firstV = whole ? by - 1 : 0, endV = whole ? plane.height : slid->rows;
  const WeightRange range = RangeOf(slid->sums, threads);
  if (range.Empty()) return ValuesOf(raster, bx, by, q, nullptr, classes);
  const MomentSummer summer(q, range.lowest, range.highest);
  if (bx == 1 && by == 1) {
    // One class, whose boxes lie one after another in the plane.
    const std::span<const double> all(slid->sums.data() + firstV * slid->columns,
                                      static_cast<std::size_t>((endV - firstV) * slid->columns));
    classes[0] = MomentsOf(summer, all, threads);
    return ValuesOf(raster, bx, by, q, &summer, classes);
  }
  const unsigned withinClass = by == 1 ? threads : 1;
  constexpr int kShiftsTogether = 8;
  const auto boxesOfAShift = static_cast<std::size_t>(((endV - firstV) / by + 1) * ((endU - firstU) / bx + 1));
  RunChunks(static_cast<std::size_t>(by), by == 1 ? 1 : threads, [&](std::size_t row) {
    const int sy = static_cast<int>(row);
    std::vector<std::vector<double>> ofShift(static_cast<std::size_t>(std::min(bx, kShiftsTogether)));
    for (int group = 0; group < bx; group += kShiftsTogether) {
      const int shifts = std::min(kShiftsTogether, bx - group);
      for (std::vector<double>& gathered : ofShift) {
        gathered.clear();
        gathered.reserve(boxesOfAShift);
      }
      for (std::int64_t v = firstV + Modulo(by - 1 - sy - firstV, by); v < endV; v += by) {
        const double* sums = slid->sums.data() + v * slid->columns;
        for (int k = 0; k < shifts; ++k) {
          std::vector<double>& gathered = ofShift[static_cast<std::size_t>(k)];
          for (std::int64_t u = firstU + Modulo(bx - 1 - (group + k) - firstU, bx); u < endU; u += bx)
            gathered.push_back(sums[u]);
        }
      }
      for (int k = 0; k < shifts; ++k)
        classes[static_cast<std::size_t>(sy) * bx + group + k] =
            MomentsOf(summer, ofShift[static_cast<std::size_t>(k)], withinClass);
    }
  });
  return ValuesOf(raster, bx, by, q, &summer, classes);
}

// The fits of one q over the rasters, each raster at its class `chosen[k]`.
SpectrumPoint FitPoint(std::span<const RasterMoments> rasters, std::span<const std::size_t> chosen,
                       std::span<const double> q, std::size_t k) {
  SpectrumPoint point;
  point.q = q[k];
  std::vector<double> x, lnZ, meanLnMu, f;
  for (std::size_t r = 0; r < rasters.size(); ++r) {
    const std::size_t c = chosen[r];
    if (rasters[r].occupied[c] == 0) continue;
    const MomentValues& v = rasters[r].values[c * q.size() + k];
    if (!std::isfinite(v.lnZ) || !std::isfinite(v.meanLnMu)) continue;
    x.push_back(std::log(static_cast<double>(rasters[r].raster)));
    lnZ.push_back(v.lnZ);
    meanLnMu.push_back(v.meanLnMu);
    f.push_back(q[k] * v.meanLnMu - v.lnZ);
  }
  point.points = static_cast<std::int64_t>(x.size());
  const SlopeFit alpha = FitSlope(x, meanLnMu), spectrum = FitSlope(x, f);
  point.alpha = alpha.slope;
  point.alphaError = alpha.slopeError;
  point.f = spectrum.slope;
  point.fError = spectrum.slopeError;
  if (q[k] == 1) {
    // Z(1) is 1 at every raster: D_1 is the slope of the entropy sum, alpha's own.
    if (alpha.slope) point.tau = 0.0;
    if (alpha.slopeError) point.tauError = 0.0;
    point.dq = alpha.slope;
    point.dqError = alpha.slopeError;
    point.rSquared = alpha.rSquared;
    return point;
  }
  const SlopeFit tau = FitSlope(x, lnZ);
  const double below = q[k] - 1;
  point.tau = tau.slope;
  point.tauError = tau.slopeError;
  point.rSquared = tau.rSquared;
  if (tau.slope) point.dq = *tau.slope / below;
  if (tau.slopeError) point.dqError = *tau.slopeError / std::abs(below);
  return point;
}

// D_q alone at one placement of the grids.
std::optional<double> DimensionAt(std::span<const RasterMoments> rasters, std::span<const std::size_t> chosen,
                                  std::span<const double> q, std::size_t k) {
  std::vector<double> x, y;
  for (std::size_t r = 0; r < rasters.size(); ++r) {
    const std::size_t c = chosen[r];
    if (rasters[r].occupied[c] == 0) continue;
    const MomentValues& v = rasters[r].values[c * q.size() + k];
    const double value = q[k] == 1 ? v.meanLnMu : v.lnZ;
    if (!std::isfinite(value)) continue;
    x.push_back(std::log(static_cast<double>(rasters[r].raster)));
    y.push_back(value);
  }
  const std::optional<double> slope = FitSlope(x, y).slope;
  if (!slope) return std::nullopt;
  return q[k] == 1 ? *slope : *slope / (q[k] - 1);
}

bool CountsEveryOrigin(const SeriesPlan& plan) {
  const std::int64_t side = plan.rasters.front();
  return plan.origins.kind == OriginPlan::Kind::All || plan.origins.count >= side * side;
}

// The origin classes of the plan, each with the number of origins it stands for.
std::vector<WeightedClass> OriginClassesOf(const SeriesPlan& plan, const AxisClasses& across, const AxisClasses& down,
                                           std::int64_t* origins) {
  const int side = plan.rasters.front();
  std::vector<WeightedClass> classes;
  if (CountsEveryOrigin(plan)) {
    *origins = static_cast<std::int64_t>(side) * side;
    for (int d = 0; d < down.Count(); ++d)
      for (int a = 0; a < across.Count(); ++a) classes.push_back({a, d, across.Weight(a) * down.Weight(d)});
    return classes;
  }
  const std::vector<GridOrigin> spread = SpreadOrigins(plan.origins.count, side);
  *origins = static_cast<std::int64_t>(spread.size());
  return SpreadClasses(spread, across, down);
}

// The box sums of a grid that count: all of them, or for whole boxes those lying wholly inside the
// region (the first width / R columns of the first height / R rows).
BoxSumValues BoxesKept(BoxSums& grid, std::int64_t width, std::int64_t height, Boxes boxes) {
  if (boxes == Boxes::Cut) return std::move(grid.sums);
  const std::int64_t columns = width / grid.raster, rows = height / grid.raster;
  BoxSumValues kept;
  kept.reserve(static_cast<std::size_t>(columns * rows));
  for (std::int64_t j = 0; j < rows; ++j)
    kept.insert(kept.end(), grid.sums.begin() + j * grid.columns, grid.sums.begin() + j * grid.columns + columns);
  return kept;
}

// The rows of a width x height region in bands of about kChunkBoxes pixels, a multiple of
// `multiple` rows each: band b is rows [b rows, (b + 1) rows) cut at the height.
struct RowBands {
  std::int64_t height = 0, rows = 1;

  RowBands(std::int64_t width, std::int64_t height, std::int64_t multiple) : height(height) {
    const std::int64_t wanted =
        std::max<std::int64_t>(1, static_cast<std::int64_t>(kChunkBoxes) / std::max<std::int64_t>(width, 1));
    rows = std::max<std::int64_t>(1, wanted / multiple) * multiple;
  }
  std::size_t Count() const { return static_cast<std::size_t>(std::max<std::int64_t>(1, (height + rows - 1) / rows)); }
  std::int64_t First(std::size_t band) const { return static_cast<std::int64_t>(band) * rows; }
  std::int64_t End(std::size_t band) const { return std::min(First(band) + rows, height); }
};

// The moments of every raster at the origin (0, 0) from the rows: raster 1's boxes are the pixels,
// whose moments are summed on a second reading of the rows once their range is known; the other
// rasters' boxes are summed on the first. Each step goes to the threads at once for every raster
// (in chunks of boxes, or bands of rows): the rows read, the ranges of the boxes, their moments.
std::vector<RasterMoments> AtOriginFromRows(std::int64_t width, std::int64_t height, const WeightRows& rows,
                                            const SeriesPlan& plan, std::span<const double> q,
                                            const SeriesCheckpoint& checkpoint, unsigned threads) {
  std::vector<int> summed;
  for (const int raster : plan.rasters)
    if (raster > 1) summed.push_back(raster);
  const bool pixels = summed.size() < plan.rasters.size();
  CoveringBoxSums sums(width, height, summed);
  const RowBands firstReading(width, height, sums.BandRows());
  std::vector<WeightRange> bandRanges(firstReading.Count());
  RunChunks(firstReading.Count(), threads, [&](std::size_t band) {
    std::vector<double> row(static_cast<std::size_t>(width));
    for (std::int64_t y = firstReading.First(band); y < firstReading.End(band); ++y) {
      rows(y, row);
      sums.AddRow(y, row);
      if (pixels) bandRanges[band].Add(row);
    }
  });
  Reach(checkpoint);
  std::vector<BoxSums> grids = sums.Finish(threads);
  std::vector<BoxSumValues> boxes;
  for (BoxSums& grid : grids) boxes.push_back(BoxesKept(grid, width, height, plan.boxes));
  grids.clear();

  // The ranges: of each grid's boxes, chunk by chunk; of the pixels, from the first reading.
  struct Piece {
    std::size_t grid = 0, chunk = 0;
  };
  std::vector<Piece> pieces;
  for (std::size_t g = 0; g < boxes.size(); ++g)
    for (std::size_t c = 0; c < ChunksOf(boxes[g].size()); ++c) pieces.push_back({g, c});
  std::vector<WeightRange> pieceRanges(pieces.size());
  RunChunks(pieces.size(), threads,
            [&](std::size_t i) { pieceRanges[i].Add(Chunk(boxes[pieces[i].grid], pieces[i].chunk)); });
  // Grid g's, and the pixels' last.
  std::vector<WeightRange> ranges(boxes.size() + 1);
  for (std::size_t i = 0; i < pieces.size(); ++i) ranges[pieces[i].grid].Add(pieceRanges[i]);
  for (const WeightRange& range : bandRanges) ranges.back().Add(range);
  std::vector<std::optional<MomentSummer>> summers(ranges.size());
  for (std::size_t g = 0; g < ranges.size(); ++g)
    if (!ranges[g].Empty() && (g < boxes.size() || pixels)) summers[g].emplace(q, ranges[g].lowest, ranges[g].highest);
  Reach(checkpoint);

  // The moments of every chunk of boxes, then of every band of pixels, read again.
  const std::size_t pixelGrid = boxes.size();
  const RowBands secondReading(width, height, 1);
  if (summers[pixelGrid])
    for (std::size_t band = 0; band < secondReading.Count(); ++band) pieces.push_back({pixelGrid, band});
  std::vector<BoxMoments> parts(pieces.size());
  RunChunks(pieces.size(), threads, [&](std::size_t i) {
    const Piece& piece = pieces[i];
    const std::optional<MomentSummer>& summer = summers[piece.grid];
    if (!summer) return;
    parts[i] = summer->Start();
    if (piece.grid < pixelGrid) {
      summer->Add(Chunk(boxes[piece.grid], piece.chunk), &parts[i]);
      return;
    }
    std::vector<double> row(static_cast<std::size_t>(width));
    for (std::int64_t y = secondReading.First(piece.chunk); y < secondReading.End(piece.chunk); ++y) {
      rows(y, row);
      summer->Add(row, &parts[i]);
    }
  });
  std::vector<std::vector<BoxMoments>> classes(ranges.size(), std::vector<BoxMoments>(1));
  for (std::size_t g = 0; g < ranges.size(); ++g)
    if (summers[g]) classes[g][0] = summers[g]->Start();
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (summers[pieces[i].grid]) Join(parts[i], &classes[pieces[i].grid][0]);

  std::vector<RasterMoments> rasters;
  for (std::size_t k = 0, next = 0; k < plan.rasters.size(); ++k) {
    const std::size_t g = plan.rasters[k] > 1 ? next++ : pixelGrid;
    const MomentSummer* summer = summers[g] ? &*summers[g] : nullptr;
    rasters.push_back(ValuesOf(plan.rasters[k], 1, 1, q, summer, classes[g]));
  }
  return rasters;
}

WeightPlane PlaneOf(std::int64_t width, std::int64_t height, const WeightRows& rows, unsigned threads) {
  WeightPlane plane{width, height, std::vector<double>(static_cast<std::size_t>(width * height))};
  const RowBands bands(width, height, 1);
  RunChunks(bands.Count(), threads, [&](std::size_t band) {
    for (std::int64_t y = bands.First(band); y < bands.End(band); ++y)
      rows(y, std::span(plane.values.data() + y * width, static_cast<std::size_t>(width)));
  });
  return plane;
}

}  // namespace

SpectrumMeasurement MeasureSpectrum(const WeightPlane& plane, const SeriesPlan& plan, std::span<const double> q,
                                    const SeriesCheckpoint& checkpoint, unsigned threads) {
  return MeasureSpectrum(
      plane.width, plane.height,
      [&plane](std::int64_t y, std::span<double> row) { std::copy_n(plane.Row(y), row.size(), row.begin()); }, plan, q,
      checkpoint, threads);
}

SpectrumMeasurement MeasureSpectrum(std::int64_t width, std::int64_t height, const WeightRows& rows,
                                    const SeriesPlan& plan, std::span<const double> q,
                                    const SeriesCheckpoint& checkpoint, unsigned threads) {
  const std::optional<ProcessorShare> share = threads == 0 ? std::optional<ProcessorShare>(std::in_place) : std::nullopt;
  // Of the share, a thread for every few chunks of pixels at most (the figures are the same on any
  // number).
  if (share) threads = share->ThreadsFor(width * height, 4 * static_cast<std::int64_t>(kChunkBoxes));
  SpectrumMeasurement m;
  std::vector<RasterMoments> rasters;
  const bool single = plan.origins.kind == OriginPlan::Kind::Single;
  if (single) {
    rasters = AtOriginFromRows(width, height, rows, plan, q, checkpoint, threads);
  } else {
    const WeightPlane plane = PlaneOf(width, height, rows, threads);
    SlidingSums slid;
    for (const int raster : plan.rasters) {
      Reach(checkpoint);
      rasters.push_back(AtEveryShift(plane, raster, q, plan.boxes, threads, &slid));
    }
  }

  std::vector<std::size_t> chosen(rasters.size(), 0);
  std::vector<SummaryAccumulator> overOrigins(q.size());
  if (!single) {
    const int side = plan.rasters.front();
    const AxisClasses across(plan.rasters, side, width), down(plan.rasters, side, height);
    const std::vector<WeightedClass> classes = OriginClassesOf(plan, across, down, &m.origins);
    std::vector<std::int64_t> fewest(rasters.size(), std::numeric_limits<std::int64_t>::max());
    std::vector<std::size_t> at(rasters.size());
    for (const WeightedClass& origin : classes) {
      for (std::size_t r = 0; r < rasters.size(); ++r) {
        at[r] = static_cast<std::size_t>(down.ShiftClassOf(r, origin.down)) * static_cast<std::size_t>(rasters[r].columns) +
                static_cast<std::size_t>(across.ShiftClassOf(r, origin.across));
        if (rasters[r].occupied[at[r]] < fewest[r]) {
          fewest[r] = rasters[r].occupied[at[r]];
          chosen[r] = at[r];
        }
      }
      for (std::size_t k = 0; k < q.size(); ++k)
        if (const std::optional<double> dq = DimensionAt(rasters, at, q, k)) overOrigins[k].AddRepeated(*dq, origin.weight);
    }
  }
  for (std::size_t k = 0; k < q.size(); ++k) {
    m.points.push_back(FitPoint(rasters, chosen, q, k));
    if (!single) m.points.back().dqOverOrigins = overOrigins[k].Result();
  }
  return m;
}

std::uint64_t SpectrumBytes(const SeriesPlan& plan, std::int64_t width, std::int64_t height, std::size_t moments) {
  const auto perClass = static_cast<std::uint64_t>(16 * moments + 64);
  if (plan.origins.kind == OriginPlan::Kind::Single) {
    std::uint64_t boxes = 0;
    for (const int raster : plan.rasters)
      if (raster > 1) boxes += static_cast<std::uint64_t>((width + raster - 1) / raster) * static_cast<std::uint64_t>((height + raster - 1) / raster);
    // The boxes of the rasters above 1, a row of weights on each thread, the moments (of each
    // chunk, until they are joined).
    const auto processors = static_cast<std::uint64_t>(std::max(1u, std::thread::hardware_concurrency()));
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    const std::uint64_t chunks = (pixels + boxes) / kChunkBoxes + 2 * plan.rasters.size();
    return 8 * boxes + 8 * static_cast<std::uint64_t>(width) * (processors + 1) +
           perClass * (plan.rasters.size() + chunks);
  }
  std::uint64_t tables = 0, largestPass = 0;
  for (const int raster : plan.rasters) {
    const int bx = ShiftClassCount(raster, width), by = ShiftClassCount(raster, height);
    const auto classes = static_cast<std::uint64_t>(bx) * static_cast<std::uint64_t>(by);
    tables += classes * perClass;
    // The sliding sums, and the boxes of a few shifts (of at most 8 of bx) gathered by each
    // thread, on at most one thread a row of shifts.
    largestPass = std::max(largestPass, SlidingBytes(width, height, bx, by) +
                                            8 * static_cast<std::uint64_t>(width + bx) *
                                                static_cast<std::uint64_t>(height + by) *
                                                static_cast<std::uint64_t>(std::min(bx, 8)) /
                                                static_cast<std::uint64_t>(bx));
  }
  // The plane of the weights, held whole.
  return 8 * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) + tables + largestPass;
}

}  // namespace measure

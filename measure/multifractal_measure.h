#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "measure/box_sums.h"
#include "measure/sample_summary.h"
#include "measure/series_measurement.h"

// The generalized dimensions D_q and the multifractal spectrum f(alpha) of a measure (the
// weights of a region's pixels), over the covering grids of a series of rasters.
//
// For a raster R the box measures are mu_i = s_i / T, the weight of box i over the weight of all
// boxes, and the occupied boxes are those of weight above 0. Then, as straight lines against
// ln R over the rasters that have occupied boxes:
//   tau(q)   the slope of ln Z(q, R), Z = sum mu_i^q; D_q = tau / (q - 1);
//   D_1      the slope of the entropy sum sum mu_i ln mu_i (tau(1) is 0);
//   alpha(q) the slope of sum mu_i(q) ln mu_i and f(q) that of sum mu_i(q) ln mu_i(q), with
//            mu_i(q) = mu_i^q / Z(q): the direct method of Chhabra and Jensen (1989), which gives
//            f(alpha) without a Legendre transform (f = q alpha - tau, fit for fit).
namespace measure {

struct SpectrumPoint {
  double q = 0;
  std::optional<double> tau, tauError, dq, dqError, alpha, alphaError, f, fError;
  // R^2 of the fit that gives D_q: that of tau, or at q = 1 that of the entropy sum.
  std::optional<double> rSquared;
  // The number of rasters fitted.
  std::int64_t points = 0;
  // D_q fitted at each grid origin, over the origins where it is defined (with origins).
  SampleSummary dqOverOrigins;
};

struct SpectrumMeasurement {
  // In the order of the moments.
  std::vector<SpectrumPoint> points;
  // The number of grid origins measured; 0 for the grid at (0, 0) alone.
  std::int64_t origins = 0;
};

// The weights of a width x height region a row at a time: fills `row` (width values) with those
// of region row y (0-based). Rows may be asked for more than once, in any order, and from several
// threads at once.
using WeightRows = std::function<void(std::int64_t y, std::span<double> row)>;

// The spectrum of the weights over the covering grids of the plan's rasters (largest first), at
// the moments q (increasing, distinct). The boxes that the region's edge cuts enter as they are, or
// with plan.boxes Whole are left out (the total then that of the whole boxes). With origins the grids are laid at each origin as the
// occupancy count lays them, and each raster's figures are those of the origin whose grid has the
// fewest occupied boxes (the minimum cover; the first such origin met), with D_q's spread over
// every origin beside them. The grid at (0, 0) alone takes the rows as they come, twice (once for
// the boxes' sums and the pixels' range, once for raster 1's moments); origins take the plane whole.
// The checkpoint is called between the steps of the work (between rasters over every origin), on
// the calling thread. The work is shared among
// `threads` threads, 0 for this process's share of the processors (ProcessorShare); the figures
// are the same to the last bit whatever their number.
SpectrumMeasurement MeasureSpectrum(std::int64_t width, std::int64_t height, const WeightRows& rows,
                                    const SeriesPlan& plan, std::span<const double> moments,
                                    const SeriesCheckpoint& checkpoint = {}, unsigned threads = 0);

// The same over weights held whole.
SpectrumMeasurement MeasureSpectrum(const WeightPlane& plane, const SeriesPlan& plan, std::span<const double> moments,
                                    const SeriesCheckpoint& checkpoint = {}, unsigned threads = 0);

// The memory MeasureSpectrum takes at its largest over a width x height region from its rows.
std::uint64_t SpectrumBytes(const SeriesPlan& plan, std::int64_t width, std::int64_t height, std::size_t moments);

}  // namespace measure

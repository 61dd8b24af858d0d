#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

// The moments of a measure over the boxes of one grid, from which the generalized dimensions and
// the multifractal spectrum are fitted: with mu_i = s_i / T the share of box i in the total
// weight T, the partition sum Z(q) = sum mu_i^q and the mean of ln mu_i under the weights
// mu_i^q / Z(q), over the occupied boxes (those of weight above 0).
namespace measure {

// The sums of a grid's boxes, kept so that no power overflows or vanishes: for each q, the terms
// (s_i / s_ref)^q with s_ref the smallest box weight of the raster for q < 0 and its largest for
// q >= 0, so that every term is at most 1, and the same terms times ln s_i.
struct BoxMoments {
  std::int64_t occupied = 0;
  double total = 0;
  std::vector<double> terms, lnTerms;
};

// What a grid's moments give at one q: ln Z(q), and <ln mu>_q = sum mu_i^q ln mu_i / Z(q), the
// mean of ln mu_i under the weights mu_i^q / Z(q). Only for a grid with occupied boxes; a value
// that is not finite (terms too far below the raster's extreme box to be held) is not defined.
struct MomentValues {
  double lnZ = 0, meanLnMu = 0;
};

// The smallest and the largest box weight above 0 among the boxes added: none while `highest` is 0.
struct WeightRange {
  double lowest = std::numeric_limits<double>::infinity(), highest = 0;

  void Add(std::span<const double> sums);
  void Add(const WeightRange& other);
  bool Empty() const { return !(highest > 0); }
};

// Adds the sums of `part` to `into`, both of the same summer's moments: the moments of their
// boxes together.
void Join(const BoxMoments& part, BoxMoments* into);

class MomentSummer {
 public:
  // `moments` in increasing order; `lowest` and `highest` the smallest and the largest box weight
  // above 0 of the raster (over all the grids whose boxes will be added).
  MomentSummer(std::span<const double> moments, double lowest, double highest);

  // Adds the boxes of weight above 0 among `sums` to `into` (sized by Start).
  void Add(std::span<const double> sums, BoxMoments* into) const;
  BoxMoments Start() const;

  // ln Z and <ln mu> at moment k, over the grid's own total weight.
  MomentValues ValuesAt(const BoxMoments& m, std::size_t k) const;

 private:
  std::vector<double> q_;
  double lowest_ = 1, highest_ = 1, lnLowest_ = 0, lnHighest_ = 0;
  // The moments below 0 and from 0 on, the first index of the second. When all are evenly
  // stepped (`step_` above 0) the terms of one box follow one another by a multiplication.
  std::size_t firstNonNegative_ = 0;
  double step_ = 0;
};

}  // namespace measure

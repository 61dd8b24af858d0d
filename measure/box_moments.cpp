#include "measure/box_moments.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>

namespace measure {

namespace {

// Boxes are taken this many at a time: their logarithms once, then each moment over all of them
// in lanes that the compiler can run side by side, each lane its own running sum.
constexpr std::size_t kLanes = 64;

// Whether the moments from `first` to `end` - 1 are first + k step, as a range A..B/S gives them.
bool EvenlyStepped(const std::vector<double>& q, std::size_t first, std::size_t end, double step) {
  for (std::size_t k = first; k < end; ++k)
    if (std::abs(q[k] - (q[first] + static_cast<double>(k - first) * step)) > 1e-9 * std::max(1.0, std::abs(q[k])))
      return false;
  return true;
}

using Lanes = std::array<double, kLanes>;

// Adds the terms exp(q (ln s - lnRef)) of the moments `order` (a run of them, in the order a
// stepped run walks them) to the lanes of each moment.
struct Run {
  const std::vector<double>* q;
  std::vector<std::size_t> order;
  double lnRef = 0;
  bool stepped = false;
  double step = 0;  // from one moment of `order` to the next
};

void AddRun(const Run& run, const double* ln, std::size_t n, std::vector<Lanes>& terms, std::vector<Lanes>& lnTerms) {
  if (run.order.empty()) return;
  const std::vector<double>& q = *run.q;
  alignas(64) double term[kLanes], ratio[kLanes], offset[kLanes];
  for (std::size_t i = 0; i < n; ++i) offset[i] = ln[i] - run.lnRef;
  if (run.stepped) {
    const double first = q[run.order.front()];
    for (std::size_t i = 0; i < n; ++i) {
      term[i] = first == 0 ? 1.0 : std::exp(first * offset[i]);
      ratio[i] = std::exp(run.step * offset[i]);
    }
  }
  for (const std::size_t k : run.order) {
    if (!run.stepped)
      for (std::size_t i = 0; i < n; ++i) term[i] = std::exp(q[k] * offset[i]);
    double* sum = terms[k].data();
    double* lnSum = lnTerms[k].data();
    for (std::size_t i = 0; i < n; ++i) {
      sum[i] += term[i];
      lnSum[i] += term[i] * ln[i];
    }
    if (run.stepped)
      for (std::size_t i = 0; i < n; ++i) term[i] *= ratio[i];
  }
}

// The sum of the lanes, pairwise.
double SumOfLanes(const Lanes& lanes) {
  Lanes sums = lanes;
  for (std::size_t width = kLanes / 2; width >= 1; width /= 2)
    for (std::size_t i = 0; i < width; ++i) sums[i] += sums[i + width];
  return sums[0];
}

}  // namespace

MomentSummer::MomentSummer(std::span<const double> moments, double lowest, double highest)
    : q_(moments.begin(), moments.end()), lnLowest_(std::log(lowest)), lnHighest_(std::log(highest)) {
  assert(std::is_sorted(q_.begin(), q_.end()) && lowest > 0 && highest >= lowest);
  firstNonNegative_ = static_cast<std::size_t>(std::lower_bound(q_.begin(), q_.end(), 0.0) - q_.begin());
  if (q_.size() >= 2) {
    step_ = q_[1] - q_[0];
    stepped_ = step_ > 0 && EvenlyStepped(q_, 0, q_.size(), step_);
  }
}

BoxMoments MomentSummer::Start() const {
  BoxMoments m;
  m.terms.assign(q_.size(), 0.0);
  m.lnTerms.assign(q_.size(), 0.0);
  return m;
}

void MomentSummer::Add(std::span<const double> sums, BoxMoments* into) const {
  // The moments below 0 walk down from the one nearest 0, scaled by the lightest box; those from 0
  // on walk up, scaled by the heaviest: each term then is at most 1.
  Run below{&q_, {}, lnLowest_, stepped_, -step_};
  for (std::size_t k = firstNonNegative_; k-- > 0;) below.order.push_back(k);
  Run above{&q_, {}, lnHighest_, stepped_, step_};
  for (std::size_t k = firstNonNegative_; k < q_.size(); ++k) above.order.push_back(k);

  std::vector<Lanes> terms(q_.size(), Lanes{}), lnTerms(q_.size(), Lanes{});
  alignas(64) double ln[kLanes];
  std::size_t n = 0;
  double total = 0;
  // A last, shorter batch adds to its first lanes only.
  const auto flush = [&] {
    for (std::size_t i = 0; i < n; ++i) ln[i] = std::log(ln[i]);
    AddRun(below, ln, n, terms, lnTerms);
    AddRun(above, ln, n, terms, lnTerms);
    n = 0;
  };
  for (const double s : sums) {
    if (!(s > 0)) continue;
    total += s;
    ++into->occupied;
    ln[n++] = s;
    if (n == kLanes) flush();
  }
  if (n > 0) flush();
  into->total += total;
  for (std::size_t k = 0; k < q_.size(); ++k) {
    into->terms[k] += SumOfLanes(terms[k]);
    into->lnTerms[k] += SumOfLanes(lnTerms[k]);
  }
}

MomentValues MomentSummer::ValuesAt(const BoxMoments& m, std::size_t k) const {
  const double lnTotal = std::log(m.total);
  const double lnRef = k < firstNonNegative_ ? lnLowest_ : lnHighest_;
  return {q_[k] * (lnRef - lnTotal) + std::log(m.terms[k]), m.lnTerms[k] / m.terms[k] - lnTotal};
}

}  // namespace measure

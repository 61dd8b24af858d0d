#include "measure/box_moments.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

#include "measure/double_lanes.h"
#include "measure/lane_exp.h"
#include "measure/lane_log.h"

namespace measure {

namespace {

// Boxes are taken this many at a time: their logarithms and the first terms of each run once,
// then the moments walked through in groups of kLanes boxes side by side, each lane of a moment
// its own running sum (summed pairwise at the end), so that the compiler can run a group as one
// vector (double_lanes.h: the same bits on every machine).
constexpr std::size_t kBatch = 64;

// The running sums of one moment, lane by lane (a struct, so that containers keep its type whole).
struct LaneSums {
  Lanes lanes{};
};

// ln s of a whole batch.
__attribute__((target_clones("avx2", "default"))) void LogsOf(const double* s, double* ln) {
  for (std::size_t group = 0; group < kBatch; group += kLanes) {
    Lanes x, y;
    Load(x, s + group);
    LogOfLanes(x, y);
    Store(y, ln + group);
  }
}

// e^(factor x) of a whole batch of x.
__attribute__((target_clones("avx2", "default"))) void ExpsOf(double factor, const double* x, double* e) {
  for (std::size_t group = 0; group < kBatch; group += kLanes) {
    Lanes lanes, powers;
    Load(lanes, x + group);
    lanes *= factor;
    ExpOfLanes(lanes, powers);
    Store(powers, e + group);
  }
}

// Whether the moments are q[0] + k step, as a range A..B/S gives them.
bool EvenlyStepped(const std::vector<double>& q, double step) {
  for (std::size_t k = 0; k < q.size(); ++k)
    if (std::abs(q[k] - (q[0] + static_cast<double>(k) * step)) > 1e-9 * std::max(1.0, std::abs(q[k]))) return false;
  return true;
}

// The moments of one side of 0, in the order a stepped run walks them (away from 0), and the
// scale of their terms.
struct Run {
  std::vector<std::size_t> order;
  double reference = 1, lnReference = 0;
  // The moment from one of `order` to the next, when the moments are evenly stepped; else 0.
  double step = 0;
  // The ratio from one term to the next, for a step of a half or a whole, is the power |step| of
  // reference / s below 0 and of s / reference from 0 on, at most 1 either way (a half step's
  // within two roundings): for a whole step a quotient, for a half one `scale` times the square
  // root of 1 / s or of s that the batch holds for both runs (sqrt(reference) below 0,
  // 1 / sqrt(reference) from 0 on; neither a root nor the inverse of a root can overflow, the
  // inverse of a subnormal weight could).
  double scale = 1;
  bool ofInverse = false;
};

// The square roots of a batch's weights and their inverses, for the runs of a half step.
struct BatchRoots {
  alignas(64) double root[kBatch], inverse[kBatch];
};

// Adds the terms of a batch to the lanes of the moments `order`: box i starts at term[i] and each
// moment's term is the one before times ratio[i]. Two groups of lanes go side by side, so that
// neither waits for the other's multiplication. n is a multiple of 2 kLanes (boxes past the batch
// start at 0).
__attribute__((target_clones("avx2", "default"))) void WalkStepped(const double* term, const double* ratio,
                                                                   const double* ln, std::size_t n,
                                                                   const std::size_t* order, std::size_t moments,
                                                                   LaneSums* terms, LaneSums* lnTerms) {
  for (std::size_t group = 0; group < n; group += 2 * kLanes) {
    Lanes t0, t1, r0, r1, l0, l1;
    Load(t0, term + group);
    Load(t1, term + group + kLanes);
    Load(r0, ratio + group);
    Load(r1, ratio + group + kLanes);
    Load(l0, ln + group);
    Load(l1, ln + group + kLanes);
    for (std::size_t m = 0; m < moments; ++m) {
      terms[order[m]].lanes += t0 + t1;
      lnTerms[order[m]].lanes += t0 * l0 + t1 * l1;
      t0 *= r0;
      t1 *= r1;
    }
  }
}

// The batch's boxes (weights s, logarithms ln, and for a half step their roots; n of them, all
// finite past n) through one run of moments. A term is (s / reference)^q =
// exp(q (ln s - ln reference)); for a stepped run the first is taken so and the others follow by
// the step's power, for which half and whole steps (the common ones) take roots or quotients in
// place of an exponential.
__attribute__((target_clones("avx2", "default"))) void AddRun(const Run& run, const std::vector<double>& q,
                                                               const double* s, const double* ln,
                                                               const BatchRoots& roots, std::size_t n,
                                                               std::vector<LaneSums>& terms,
                                                               std::vector<LaneSums>& lnTerms) {
  if (run.order.empty()) return;
  alignas(64) double term[kBatch], ratio[kBatch], offset[kBatch];
  const std::size_t padded = (n + 2 * kLanes - 1) / (2 * kLanes) * (2 * kLanes);
  // Whole batches, so that each loop runs as vectors; what lies past n is set to 0 after.
  for (std::size_t i = 0; i < kBatch; ++i) offset[i] = ln[i] - run.lnReference;
  if (run.step != 0) {
    if (std::abs(run.step) == 0.5) {
      const double* root = run.ofInverse ? roots.inverse : roots.root;
      for (std::size_t i = 0; i < kBatch; ++i) ratio[i] = run.scale * root[i];
    } else if (std::abs(run.step) == 1) {
      if (run.ofInverse)
        for (std::size_t i = 0; i < kBatch; ++i) ratio[i] = run.reference / s[i];
      else
        for (std::size_t i = 0; i < kBatch; ++i) ratio[i] = s[i] / run.reference;
    } else {
      ExpsOf(run.step, offset, ratio);
    }
    const double first = q[run.order.front()];
    if (first == 0) std::fill(term, term + n, 1.0);
    else if (first == run.step) std::copy(ratio, ratio + n, term);
    else ExpsOf(first, offset, term);
    std::fill(ratio + n, ratio + padded, 0.0);
    std::fill(term + n, term + padded, 0.0);
    WalkStepped(term, ratio, ln, padded, run.order.data(), run.order.size(), terms.data(), lnTerms.data());
    return;
  }
  for (const std::size_t k : run.order) {
    ExpsOf(q[k], offset, term);
    std::fill(term + n, term + padded, 0.0);
    for (std::size_t group = 0; group < padded; group += kLanes) {
      Lanes t, l;
      Load(t, term + group);
      Load(l, ln + group);
      terms[k].lanes += t;
      lnTerms[k].lanes += t * l;
    }
  }
}

// sqrt(s) and 1 / sqrt(s) of a whole batch.
__attribute__((target_clones("avx2", "default"))) void RootsOf(const double* s, BatchRoots& roots) {
  for (std::size_t i = 0; i < kBatch; ++i) roots.root[i] = std::sqrt(s[i]);
  for (std::size_t i = 0; i < kBatch; ++i) roots.inverse[i] = 1 / roots.root[i];
}

// The range of n weights into low and high, lane by lane in two groups (the smallest where above 0;
// NaN is neither).
__attribute__((target_clones("avx2", "default"))) void RangeOfLanes(const double* s, std::size_t n, double* low,
                                                                    double* high) {
  const Lanes none = Lanes{} + std::numeric_limits<double>::infinity();
  Lanes low0 = none, low1 = none, high0{}, high1{};
  const auto add = [&none](const double* at, Lanes& lowest, Lanes& highest) {
    Lanes x, occupied;
    Load(x, at);
    Choose(x > 0, x, none, occupied);
    Choose(occupied < lowest, occupied, lowest, lowest);
    Choose(x > highest, x, highest, highest);
  };
  std::size_t i = 0;
  for (; i + 2 * kLanes <= n; i += 2 * kLanes) {
    add(s + i, low0, high0);
    add(s + i + kLanes, low1, high1);
  }
  Choose(low1 < low0, low1, low0, low0);
  Choose(high1 > high0, high1, high0, high0);
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    *low = std::min(*low, low0[lane]);
    *high = std::max(*high, high0[lane]);
  }
  for (; i < n; ++i)
    if (s[i] > 0) {
      *low = std::min(*low, s[i]);
      *high = std::max(*high, s[i]);
    }
}

// The sum of the lanes, pairwise.
double SumOfLanes(const LaneSums& lanes) {
  double sums[kLanes];
  std::memcpy(sums, &lanes.lanes, sizeof sums);
  for (std::size_t width = kLanes / 2; width >= 1; width /= 2)
    for (std::size_t i = 0; i < width; ++i) sums[i] += sums[i + width];
  return sums[0];
}

}  // namespace

MomentSummer::MomentSummer(std::span<const double> moments, double lowest, double highest)
    : q_(moments.begin(), moments.end()), lowest_(lowest), highest_(highest), lnLowest_(LogOf(lowest)),
      lnHighest_(LogOf(highest)) {
  assert(std::is_sorted(q_.begin(), q_.end()) && lowest > 0 && highest >= lowest);
  firstNonNegative_ = static_cast<std::size_t>(std::lower_bound(q_.begin(), q_.end(), 0.0) - q_.begin());
  if (q_.size() >= 2 && EvenlyStepped(q_, q_[1] - q_[0])) step_ = q_[1] - q_[0];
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
  const bool halfStep = std::abs(step_) == 0.5;
  Run below{{}, lowest_, lnLowest_, -step_, halfStep ? std::sqrt(lowest_) : 1, true};
  for (std::size_t k = firstNonNegative_; k-- > 0;) below.order.push_back(k);
  Run above{{}, highest_, lnHighest_, step_, halfStep ? 1 / std::sqrt(highest_) : 1, false};
  for (std::size_t k = firstNonNegative_; k < q_.size(); ++k) above.order.push_back(k);
  BatchRoots roots;

  std::vector<LaneSums> terms(q_.size()), lnTerms(q_.size());
  alignas(64) double weights[kBatch] = {}, ln[kBatch] = {};
  std::size_t n = 0;
  // The total weight in lanes too, so that no addition waits for the one before.
  LaneSums total;
  // A last, shorter batch adds to its first lanes only.
  const auto flush = [&] {
    std::fill(weights + n, weights + (n + kLanes - 1) / kLanes * kLanes, 0.0);
    for (std::size_t group = 0; group < n; group += kLanes) {
      Lanes w;
      Load(w, weights + group);
      total.lanes += w;
    }
    // Past n the batch weighs 1 (whose logarithm is 0), and each run sets its terms there to 0.
    std::fill(weights + n, weights + kBatch, 1.0);
    LogsOf(weights, ln);
    if (halfStep) RootsOf(weights, roots);
    AddRun(below, q_, weights, ln, roots, n, terms, lnTerms);
    AddRun(above, q_, weights, ln, roots, n, terms, lnTerms);
    n = 0;
  };
  // (Counted in a local, which the batches' work cannot touch, and so in a register.)
  std::int64_t occupied = 0;
  for (const double s : sums) {
    if (!(s > 0)) continue;
    ++occupied;
    weights[n++] = s;
    if (n == kBatch) flush();
  }
  if (n > 0) flush();
  into->occupied += occupied;
  into->total += SumOfLanes(total);
  for (std::size_t k = 0; k < q_.size(); ++k) {
    into->terms[k] += SumOfLanes(terms[k]);
    into->lnTerms[k] += SumOfLanes(lnTerms[k]);
  }
}

void WeightRange::Add(std::span<const double> sums) { RangeOfLanes(sums.data(), sums.size(), &lowest, &highest); }

void WeightRange::Add(const WeightRange& other) {
  lowest = std::min(lowest, other.lowest);
  highest = std::max(highest, other.highest);
}

void Join(const BoxMoments& part, BoxMoments* into) {
  into->occupied += part.occupied;
  into->total += part.total;
  for (std::size_t k = 0; k < part.terms.size(); ++k) {
    into->terms[k] += part.terms[k];
    into->lnTerms[k] += part.lnTerms[k];
  }
}

MomentValues MomentSummer::ValuesAt(const BoxMoments& m, std::size_t k) const {
  const double lnTotal = std::log(m.total);
  const double lnRef = k < firstNonNegative_ ? lnLowest_ : lnHighest_;
  return {q_[k] * (lnRef - lnTotal) + std::log(m.terms[k]), m.lnTerms[k] / m.terms[k] - lnTotal};
}

}  // namespace measure

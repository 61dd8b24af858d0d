/*
 * Decides which of up to 64 neighbouring pixels of a row lie on the disk and inside an intensity
 * window relative to the quiet Sun, and packs the answers into one word. The constructor prepares
 * squares, reciprocals and a fixed array of coefficients, and the functions here only read them.
 * SelectRelative sends a full word to the AVX code where the processor has it, and other calls to
 * the scalar loop. A change to the arithmetic of one path has to be made in the other too, or
 * pixels at an edge of the window could depend on the processor.
 */
#include "measure/relative_selection.h"

#include <cassert>
#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace measure {

RelativeSelection::RelativeSelection(double centreColumn, double radius, double minimumMu, double low, double high,
                                     const Polynomial& quietSun)
    : centreColumn(centreColumn),
      radiusSquared(radius * radius),
      inverseRadiusSquared(1 / (radius * radius)),
      minimumMu(minimumMu),
      low(low),
      high(high),
      polynomialCentre(quietSun.Centre()),
      inverseHalfSpan(1 / quietSun.HalfSpan()),
      terms(static_cast<int>(quietSun.CoefficientsInT().size())) {
  // The quiet Sun's polynomial may have degree 7 at most: the array holds 8 coefficients, and the
  // vector code has instances for 1 to 8 terms.
  assert(terms >= 1 && terms <= kMaximumTerms);
  for (int k = 0; k < terms; ++k) coefficients[static_cast<std::size_t>(k)] = quietSun.CoefficientsInT()[static_cast<std::size_t>(k)];
}

namespace {

// A NaN value fails both window comparisons, so an undefined pixel is not selected. The quiet > 0
// test comes first because a negative quiet would turn the window round, and an infinite edge
// times 0 would be NaN.
bool SelectsOne(const RelativeSelection& s, double value, int column, double dy2) {
  const double dx = static_cast<double>(column) - s.centreColumn;
  const double d2 = dx * dx + dy2;
  if (!(d2 < s.radiusSquared)) return false;
  // With radius 100, dx = 60 and dy2 = 0, d2 is 3600 and mu = sqrt(1 - 0.36) = 0.8.
  const double mu = std::sqrt(1 - d2 * s.inverseRadiusSquared);
  // Written as a negation so that a NaN mu is turned away as well.
  if (!(mu >= s.minimumMu)) return false;
  const double t = (mu - s.polynomialCentre) * s.inverseHalfSpan;
  double quiet = 0;
  // From the highest power down: three terms give (c2 t + c1) t + c0.
  for (int k = s.terms - 1; k >= 0; --k) quiet = quiet * t + s.coefficients[static_cast<std::size_t>(k)];
  // I / I_QS against the window's edges without a division: I_QS > 0.
  return quiet > 0 && value >= s.low * quiet && value <= s.high * quiet;
}

std::uint64_t SelectScalar(const RelativeSelection& s, const double* values, int first, int count, double dy2) {
  std::uint64_t word = 0;
  // The widening comes before the shift, as b reaches 63. Bits from count upwards stay 0.
  for (int b = 0; b < count; ++b) word |= static_cast<std::uint64_t>(SelectsOne(s, values[b], first + b, dy2)) << b;
  return word;
}

#if defined(__x86_64__) && defined(__GNUC__)
// 64 pixels, four at a time, with the operations of SelectsOne in its order (no fused
// multiply-adds), so that every pixel is decided as the scalar test decides it. The number of
// terms is fixed for each instance, so that Horner's rule is unrolled with its coefficients
// held in registers.
template <int kTerms>
__attribute__((target("avx"))) std::uint64_t SelectWordAvx(const RelativeSelection& s, const double* values, int first,
                                                           double dy2) {
  // _mm256_set_pd takes its highest lane first, so lane 0 holds offset 0 and the lanes follow the
  // order of the columns.
  const __m256d offsets = _mm256_set_pd(3, 2, 1, 0);
  const __m256d centre = _mm256_set1_pd(s.centreColumn), radius2 = _mm256_set1_pd(s.radiusSquared);
  const __m256d inverseRadius2 = _mm256_set1_pd(s.inverseRadiusSquared);
  const __m256d rows = _mm256_set1_pd(dy2), one = _mm256_set1_pd(1), zero = _mm256_setzero_pd();
  const __m256d minimumMu = _mm256_set1_pd(s.minimumMu), low = _mm256_set1_pd(s.low), high = _mm256_set1_pd(s.high);
  const __m256d pc = _mm256_set1_pd(s.polynomialCentre), inverseHalfSpan = _mm256_set1_pd(s.inverseHalfSpan);
  __m256d coefficients[kTerms];
  for (int k = 0; k < kTerms; ++k) coefficients[k] = _mm256_set1_pd(s.coefficients[static_cast<std::size_t>(k)]);
  std::uint64_t word = 0;
  for (int b = 0; b < 64; b += 4) {
    const __m256d column = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(first + b)), offsets);
    const __m256d dx = _mm256_sub_pd(column, centre);
    const __m256d d2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), rows);
    // There is no early return here: lanes off the disk run through the whole computation, may get
    // a NaN from the square root, and are masked out by this result at the end. The ordered
    // comparisons are false for NaN, as the scalar tests are.
    const __m256d onDisk = _mm256_cmp_pd(d2, radius2, _CMP_LT_OQ);
    const __m256d mu = _mm256_sqrt_pd(_mm256_sub_pd(one, _mm256_mul_pd(d2, inverseRadius2)));
    const __m256d t = _mm256_mul_pd(_mm256_sub_pd(mu, pc), inverseHalfSpan);
    __m256d quiet = zero;
    for (int k = kTerms - 1; k >= 0; --k) quiet = _mm256_add_pd(_mm256_mul_pd(quiet, t), coefficients[k]);
    const __m256d value = _mm256_loadu_pd(values + b);
    __m256d selected = _mm256_and_pd(onDisk, _mm256_cmp_pd(mu, minimumMu, _CMP_GE_OQ));
    selected = _mm256_and_pd(selected, _mm256_cmp_pd(quiet, zero, _CMP_GT_OQ));
    selected = _mm256_and_pd(selected, _mm256_cmp_pd(value, _mm256_mul_pd(low, quiet), _CMP_GE_OQ));
    selected = _mm256_and_pd(selected, _mm256_cmp_pd(value, _mm256_mul_pd(high, quiet), _CMP_LE_OQ));
    // The mask has one bit per lane, lane 0 lowest; at b = 8 it fills bits 8 to 11, for columns
    // first + 8 to first + 11.
    word |= static_cast<std::uint64_t>(_mm256_movemask_pd(selected)) << b;
  }
  return word;
}

std::uint64_t SelectWordVector(const RelativeSelection& s, const double* values, int first, double dy2) {
  switch (s.terms) {
    case 1: return SelectWordAvx<1>(s, values, first, dy2);
    case 2: return SelectWordAvx<2>(s, values, first, dy2);
    case 3: return SelectWordAvx<3>(s, values, first, dy2);
    case 4: return SelectWordAvx<4>(s, values, first, dy2);
    case 5: return SelectWordAvx<5>(s, values, first, dy2);
    case 6: return SelectWordAvx<6>(s, values, first, dy2);
    case 7: return SelectWordAvx<7>(s, values, first, dy2);
    // Stands for 8 terms, the most the constructor admits.
    default: return SelectWordAvx<8>(s, values, first, dy2);
  }
}

// Chosen once, at start-up.
const bool kHasAvx = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") != 0;
}();
#endif

}  // namespace

std::uint64_t SelectRelative(const RelativeSelection& selection, const double* values, int first, int count,
                             double dy2) {
  assert(count >= 1 && count <= 64);
#if defined(__x86_64__) && defined(__GNUC__)
  // The vector code reads 64 values whatever the count, so a shorter run must not reach it: a row
  // of 100 pixels read from its start takes one vector word and then 36 pixels one by one.
  if (count == 64 && kHasAvx) return SelectWordVector(selection, values, first, dy2);
#endif
  return SelectScalar(selection, values, first, count, dy2);
}

}  // namespace measure

// Arbitrary bytes as the text of --q through the command line's own reading, then, when they are
// accepted, the spectrum of a small measure at those moments. An accepted list is what the rules
// allow (1..401 distinct finite moments, increasing, each within +-100), and every figure of the
// spectrum is finite or empty, with f = q alpha - tau wherever all three are given.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/count_options.h"
#include "fuzz/support/fuzz_check.h"
#include "measure/multifractal_measure.h"

namespace {

const measure::WeightPlane& Measure() {
  static const measure::WeightPlane plane = [] {
    measure::WeightPlane p{12, 9, std::vector<double>(12 * 9)};
    for (std::size_t k = 0; k < p.values.size(); ++k) p.values[k] = (k * 7919) % 13 == 0 ? 0 : std::pow(1.7, static_cast<double>(k % 23));
    return p;
  }();
  return plane;
}

bool FiniteOrEmpty(const std::optional<double>& value) { return !value || std::isfinite(*value); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const CountCommandLine line = ReadCountCommandLine({"sun", "--measure", "multifractal", "--q", text}, 1);
  if (line.outcome != ParseOutcome::Run) {
    // A value that reads as --help asks for the help, which wins over everything else.
    Require(line.outcome == ParseOutcome::Help || !line.error.empty(), "a refused --q says why");
    return 0;
  }
  const std::vector<double>& q = *line.options.request.moments;
  Require(!q.empty() && q.size() <= kMostMoments, "between 1 and the most moments");
  for (std::size_t k = 0; k < q.size(); ++k) {
    Require(std::isfinite(q[k]) && std::abs(q[k]) <= kLargestMoment, "each moment finite and within the bound");
    Require(k == 0 || q[k - 1] < q[k], "the moments distinct and increasing");
  }
  const measure::SeriesPlan plan{{4, 2, 1}, measure::Grid::Cover, {}};
  for (const measure::SpectrumPoint& p : measure::MeasureSpectrum(Measure(), plan, q).points) {
    Require(FiniteOrEmpty(p.tau) && FiniteOrEmpty(p.dq) && FiniteOrEmpty(p.alpha) && FiniteOrEmpty(p.f),
            "every figure finite or empty");
    if (p.tau && p.alpha && p.f && p.q != 1)
      Require(std::abs(*p.f - (p.q * *p.alpha - *p.tau)) <= 1e-6 * (1 + std::abs(*p.f)), "f = q alpha - tau");
  }
  return 0;
}

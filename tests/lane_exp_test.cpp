// The vector exponential against the long-double exponential of the C library, over the whole
// range of a double's results (subnormal ones too) and past its ends.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "measure/lane_exp.h"

namespace {

std::vector<double> ExpsOf(const std::vector<double>& x) {
  std::vector<double> e(x.size());
  for (std::size_t i = 0; i + measure::kLanes <= x.size(); i += measure::kLanes) {
    measure::Lanes in, out;
    measure::Load(in, x.data() + i);
    measure::ExpOfLanes(in, out);
    measure::Store(out, e.data() + i);
  }
  return e;
}

TEST(LaneExpTest, IsWithinOneUlpOverTheWholeRange) {
  // From where the results are all 0 to where they overflow, around 0, and where they are
  // subnormal (rounded once).
  struct Span {
    int line;
    double from, to;
  };
  const Span spans[] = {{__LINE__, -760, 720}, {__LINE__, -1, 1}, {__LINE__, -1e-6, 1e-6}, {__LINE__, -745.2, -708}};
  std::mt19937_64 random(13);
  for (const Span& span : spans) {
    SCOPED_TRACE(span.line);
    std::uniform_real_distribution<double> draw(span.from, span.to);
    std::vector<double> x(1 << 16);
    for (double& v : x) v = draw(random);
    const std::vector<double> e = ExpsOf(x);
    for (std::size_t i = 0; i < x.size(); ++i) {
      const long double exact = std::exp(static_cast<long double>(x[i]));
      const double rounded = static_cast<double>(exact);
      if (rounded == 0 || std::isinf(rounded)) {
        ASSERT_EQ(e[i], rounded) << x[i];
        continue;
      }
      const double ulp = std::nextafter(rounded, INFINITY) - rounded;
      ASSERT_LT(static_cast<double>(std::abs(static_cast<long double>(e[i]) - exact) / ulp), 1.0) << x[i];
    }
  }
}

TEST(LaneExpTest, HitsExactValuesAndTheEnds) {
  const std::vector<double> e = ExpsOf({0.0, -1e300, 1e300, -0.0});
  EXPECT_EQ(e[0], 1.0);
  EXPECT_EQ(e[1], 0.0);
  EXPECT_EQ(e[2], INFINITY);
  EXPECT_EQ(e[3], 1.0);
}

}  // namespace

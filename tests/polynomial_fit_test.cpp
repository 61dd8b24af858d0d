/*
 * Tests FitPolynomial against numpy.polyfit, against a polynomial known exactly, and with input it
 * must refuse. For the first, NumpyFitValues writes the points to a scratch file, runs a Python
 * script on them and reads back the fitted values. Fits are compared by their values at chosen x,
 * not by coefficients, so the way a fit is represented inside does not matter.
 */
#include "measure/polynomial_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/python_output.h"
#include "tests/support/source_path.h"
#include "tests/support/temporary_directory.h"

namespace {

using measure::FitPolynomial;

// numpy.polyfit of the points, evaluated at `at`.
std::vector<double> NumpyFitValues(const std::vector<double>& x, const std::vector<double>& y, int degree,
                                   const std::vector<double>& at) {
  const ScratchFolder folder("korva-polyfit");
  const std::string points = folder.Path() + "/points";
  {
    // The inner block closes the stream, so that the points are all on disk before Python reads
    // them.
    std::ofstream out(points);
    // 17 significant digits bring a double back unchanged, so both fits work on the same points.
    out << std::setprecision(17);
    for (std::size_t k = 0; k < x.size(); ++k) out << x[k] << ' ' << y[k] << '\n';
  }
  std::ostringstream arguments;
  arguments << std::setprecision(17) << degree;
  for (double v : at) arguments << ' ' << v;
  // The script gets the points on its standard input; the quotes keep a path with spaces in one
  // piece.
  arguments << " < '" << points << "'";
  const std::optional<std::string> output = PythonOutput(SourcePath("tests/solar/numpy_polyfit.py"), arguments.str());
  std::vector<double> values;
  // An empty result stands for a failed run, which the caller notices by the number of values.
  if (!output) return values;
  std::istringstream in(*output);
  for (double v; in >> v;) values.push_back(v);
  return values;
}

TEST(PolynomialFitTest, AgreesWithNumpyPolyfit) {
  if (!PythonHasModules("numpy")) GTEST_SKIP() << "needs numpy (Debian's python3-numpy)";
  struct Case {
    int line;
    double from, to;  // the range of x
    int degree;
  };
  const Case cases[] = {
      {__LINE__, 0.1, 1.0, 5},      // a limb-darkening profile's range
      {__LINE__, 0.97, 1.0, 5},     // a narrow range far from 0: an unscaled Vandermonde is near singular
      {__LINE__, -300, 2000, 3},    // large abscissae
      {__LINE__, 0.0, 1.0, 1},      // a straight line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<double> x, y;
    for (int k = 0; k < 90; ++k) {
      // 90 points make 89 steps, so k = 0 gives `from` and k = 89 gives `to`.
      const double t = c.from + (c.to - c.from) * k / 89.0;
      x.push_back(t);
      // A smooth curve with a deterministic ripple, so that no polynomial passes through it.
      const double u = (t - c.from) / (c.to - c.from);
      // The curve climbs from 20000 at u = 0 to 40000 at u = 1, with a ripple of at most 300
      // either way.
      y.push_back(50000 * (0.4 + 0.6 * u - 0.2 * u * u * u) + 300 * std::sin(17.0 * k));
    }
    const std::vector<double> at = {c.from, (2 * c.from + c.to) / 3, (c.from + c.to) / 2, c.to};
    const std::vector<double> expected = NumpyFitValues(x, y, c.degree, at);
    ASSERT_EQ(expected.size(), at.size()) << "numpy's fit did not run";
    const auto fitted = FitPolynomial(x, y, c.degree);
    ASSERT_TRUE(fitted.has_value());
    EXPECT_EQ(fitted->Degree(), c.degree);
    // The tolerance is relative: 0.002 for an expected value of 20000.
    for (std::size_t k = 0; k < at.size(); ++k) EXPECT_NEAR((*fitted)(at[k]), expected[k], 1e-7 * std::fabs(expected[k])) << at[k];
  }
}

TEST(PolynomialFitTest, PassesThroughPointsOfAPolynomialOfItsDegree) {
  std::vector<double> x, y;
  const auto p = [](double t) { return 3 - 2 * t + 0.5 * t * t * t * t * t; };
  // Six points from 0.1 to 1.0 fix the six coefficients of degree 5. x is pushed first because y
  // is computed from x.back().
  for (int k = 0; k < 6; ++k) x.push_back(0.1 + 0.18 * k), y.push_back(p(x.back()));
  const auto fitted = FitPolynomial(x, y, 5);
  ASSERT_TRUE(fitted.has_value());
  // 0.33 and 0.77 lie between the fitted points, so the curve itself is checked there.
  for (double t : {0.1, 0.33, 0.77, 1.0}) EXPECT_NEAR((*fitted)(t), p(t), 1e-12);
}

TEST(PolynomialFitTest, RefusesTooFewDistinctPointsAndValuesThatAreNotFinite) {
  const std::vector<double> repeated = {1, 1, 2, 2, 3, 3}, values = {1, 2, 3, 4, 5, 6};
  EXPECT_FALSE(FitPolynomial(repeated, values, 3).has_value()) << "three distinct x for four coefficients";
  // Three distinct x suffice for three coefficients, even though each x comes with two different
  // y.
  EXPECT_TRUE(FitPolynomial(repeated, values, 2).has_value());
  // There are enough distinct x for a line, so the NaN is what must cause the refusal.
  const std::vector<double> x = {1, 2, 3}, withNaN = {1, NAN, 3};
  EXPECT_FALSE(FitPolynomial(x, withNaN, 1).has_value());
}

}  // namespace

/*
 * Checks the program's own gnomonic projection against WCSLIB over a table of image headers. Each
 * case's cards are completed to a full header, checked and made into a SolarCoordinates, whose
 * Gnomonic() is null when the frame is left to WCSLIB. Where it is not null, a grid of pixels is
 * taken both ways, as helioprojective angles turned into a unit vector and as the vector Direction
 * gives, and the largest difference in a component is held to a bound. The other cases end once
 * the null is confirmed.
 */
#include "image/gnomonic_projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "image/solar_coordinates.h"
#include "tests/support/header_records.h"

namespace {

// Radians in one arcsecond, about 4.848e-6.
constexpr double kArcsec = std::numbers::pi / 180 / 3600;

SolarCoordinates Solar(std::vector<std::string> cards) {
  // Inserted in front because SIMPLE has to be the first card of a header. The grid in the test
  // spans this same 4096 x 4096 frame, so the two sizes must change together.
  cards.insert(cards.begin(), {"SIMPLE  =                    T", "NAXIS   =                    2",
                               "NAXIS1  =                 4096", "NAXIS2  =                 4096"});
  // DSUN_OBS is the observer's distance in metres, here one astronomical unit. END closes the
  // header and so has to come after the case's cards.
  cards.insert(cards.end(), {"DSUN_OBS=       1.495978707E11", "END"});
  const Outcome<CheckedFitsHeader> checked = CheckFitsHeaderCards(HeaderRecords(cards));
  // gtest's fatal assertions cannot be used in a function that returns a value. A refused header
  // is therefore recorded as a failure here, and a default one is used so that there is still an
  // object to return.
  EXPECT_TRUE(checked) << checked.reason();
  return SolarCoordinates(checked ? *checked : CheckedFitsHeader());
}

struct ProjectionCase {
  int line;
  const char* why;
  std::vector<std::string> cards;
  bool ours;  // whether the frame's projection is taken by our own
};

// Each frame's lines of sight from our projection against those WCSLIB gives through
// PixelToHelioprojective, over the whole frame; frames ours does not take fall to WCSLIB.
TEST(GnomonicProjection, GivesWcslibsLinesOfSightOrLeavesTheFrameToIt) {
  const std::vector<std::string> tanAxes = {"CTYPE1  = 'HPLN-TAN'", "CTYPE2  = 'HPLT-TAN'", "CUNIT1  = 'arcsec'",
                                            "CUNIT2  = 'arcsec'"};
  // Takes cards by value, so that the axes can be inserted in front of them. Cases with other
  // units or with the axes exchanged write out their whole list instead.
  const auto with = [&](std::vector<std::string> cards, const std::vector<std::string>& axes) {
    cards.insert(cards.begin(), axes.begin(), axes.end());
    return cards;
  };
  // The row pointed at CRVAL1 = 18000 arcsec, which is 5 degrees, would show up a small-angle
  // shortcut: the sine of 5 degrees is 0.08716, the angle itself 0.08727 radians.
  const std::vector<ProjectionCase> cases = {
      {__LINE__, "a full disk of 1 arcsec pixels, the Sun at the reference pixel",
       with({"CDELT1  = 1.0", "CDELT2  = 1.0", "CRPIX1  = 2048.5", "CRPIX2  = 2048.5", "CRVAL1  = 0.0",
             "CRVAL2  = 0.0"}, tanAxes),
       true},
      {__LINE__, "turned by CROTA2, pointed off the Sun's centre, an odd reference pixel",
       with({"CDELT1  = 0.6", "CDELT2  = 0.6", "CRPIX1  = 100.3", "CRPIX2  = 2000.7", "CRVAL1  = 900.0",
             "CRVAL2  = -300.0", "CROTA2  = 30.0"}, tanAxes),
       true},
      {__LINE__, "an HMI-like frame turned half a turn",
       with({"CDELT1  = 0.504", "CDELT2  = 0.504", "CRPIX1  = 2050.2", "CRPIX2  = 2045.9", "CRVAL1  = 0.0",
             "CRVAL2  = 0.0", "CROTA2  = 179.93"}, tanAxes),
       true},
      {__LINE__, "a skewed PC matrix, the sides of a pixel unequal",
       with({"CDELT1  = 2.0", "CDELT2  = 2.5", "CRPIX1  = 1000.0", "CRPIX2  = 3000.0", "CRVAL1  = -120.0",
             "CRVAL2  = 45.0", "PC1_1   = 0.99", "PC1_2   = 0.05", "PC2_1   = -0.03", "PC2_2   = 1.01"},
            tanAxes),
       true},
      {__LINE__, "a CD matrix in degrees",
       {"CTYPE1  = 'HPLN-TAN'", "CTYPE2  = 'HPLT-TAN'", "CUNIT1  = 'deg'", "CUNIT2  = 'deg'", "CRPIX1  = 512.0",
        "CRPIX2  = 480.0", "CRVAL1  = 0.01", "CRVAL2  = -0.02", "CD1_1   = 5.1E-4", "CD1_2   = -1.1E-4",
        "CD2_1   = 1.1E-4", "CD2_2   = 5.1E-4"},
       true},
      {__LINE__, "latitude along the columns, longitude along the rows",
       {"CTYPE1  = 'HPLT-TAN'", "CTYPE2  = 'HPLN-TAN'", "CUNIT1  = 'arcsec'", "CUNIT2  = 'arcsec'",
        "CDELT1  = 1.5", "CDELT2  = -1.5", "CRPIX1  = 10.0", "CRPIX2  = 20.0", "CRVAL1  = 200.0",
        "CRVAL2  = 700.0"},
       true},
      {__LINE__, "pointed five degrees from the Sun, the native pole turned by LONPOLE",
       with({"CDELT1  = 10.0", "CDELT2  = 10.0", "CRPIX1  = 1.0", "CRPIX2  = 1.0", "CRVAL1  = 18000.0",
             "CRVAL2  = 3600.0", "LONPOLE = 150.0"}, tanAxes),
       true},
      {__LINE__, "the zenithal equidistant projection",
       with({"CDELT1  = 1.0", "CDELT2  = 1.0", "CRPIX1  = 2048.5", "CRPIX2  = 2048.5", "CRVAL1  = 0.0",
             "CRVAL2  = 0.0"}, {"CTYPE1  = 'HPLN-ARC'", "CTYPE2  = 'HPLT-ARC'", "CUNIT1  = 'arcsec'",
                                "CUNIT2  = 'arcsec'"}),
       false},
      {__LINE__, "the orthographic projection",
       with({"CDELT1  = 1.0", "CDELT2  = 1.0", "CRPIX1  = 2048.5", "CRPIX2  = 2048.5", "CRVAL1  = 0.0",
             "CRVAL2  = 0.0"}, {"CTYPE1  = 'HPLN-SIN'", "CTYPE2  = 'HPLT-SIN'", "CUNIT1  = 'arcsec'",
                                "CUNIT2  = 'arcsec'"}),
       false},
      {__LINE__, "TAN with polynomial distortions (TPV)",
       with({"CDELT1  = 1.0", "CDELT2  = 1.0", "CRPIX1  = 2048.5", "CRPIX2  = 2048.5", "CRVAL1  = 0.0",
             "CRVAL2  = 0.0", "PV1_1   = 1.0", "PV1_2   = 0.01", "PV2_1   = 1.0", "PV2_2   = 0.01"},
            {"CTYPE1  = 'HPLN-TPV'", "CTYPE2  = 'HPLT-TPV'", "CUNIT1  = 'arcsec'", "CUNIT2  = 'arcsec'"}),
       false},
  };
  for (const ProjectionCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.why);
    const SolarCoordinates solar = Solar(c.cards);
    ASSERT_TRUE(solar.HasWorldCoordinates());
    // Fails both when ours declines a frame it should take and when it takes one meant for WCSLIB.
    // It is fatal because the pointer is dereferenced below.
    ASSERT_EQ(solar.Gnomonic() != nullptr, c.ours);
    if (!c.ours) continue;
    double worst = 0;
    // FITS puts pixel centres at whole numbers, so 0.5 and 4096.5 are the outer edges of the
    // frame. The steps are exact in binary, so both loops land on 4096.5, giving 33 values of x by
    // 17 of y.
    for (double x = 0.5; x <= 4096.5; x += 128)
      for (double y = 0.5; y <= 4096.5; y += 256) {
        const std::optional<Helioprojective> seen = solar.PixelToHelioprojective({x, y});
        ASSERT_TRUE(seen.has_value());
        const double tx = seen->x * kArcsec, ty = seen->y * kArcsec;
        // The longitude tx and latitude ty as a unit vector whose third component points to the
        // Sun's centre: angles of 0 and 0 give (0, 0, 1). Direction has to use the same order of
        // components.
        const double expected[3] = {std::cos(ty) * std::sin(tx), std::sin(ty), std::cos(ty) * std::cos(tx)};
        const std::array<double, 3> u = solar.Gnomonic()->Direction(x, y);
        // Keeps the largest error of the whole grid, so a case gives one verdict and not one for
        // each pixel. The bound below is some twenty times 2.2e-16, the spacing of doubles just
        // above 1, which leaves room for the roundings of two separate calculations.
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::fabs(u[k] - expected[k]));
      }
    // Radians: a millionth of a milliarcsecond.
    EXPECT_LT(worst, 5e-15);
  }
}

}  // namespace

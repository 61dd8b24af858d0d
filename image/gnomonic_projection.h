#pragma once

#include <array>
#include <cmath>
#include <optional>

struct wcsprm;

// The gnomonic (TAN) projection of a helioprojective frame whose pixels reach the sky through a
// linear CDELT/PC (or CD) matrix and nothing else: the common case of solar frames. Each step of
// it (the matrix, the projection plane, the rotation to the sky) is linear in the homogeneous
// pixel (x, y, 1), so a pixel's line of sight is one 3 x 3 product and a normalisation, where
// WCSLIB takes two arctangents and several sines and cosines on the way through angles. The
// directions agree with WCSLIB's to rounding; every other projection is left to WCSLIB.
class GnomonicProjection {
 public:
  // The projection of a WCS set up by wcsset, whose first two axes are its celestial ones;
  // empty unless both are TAN with no distortion, no table and no fiducial offset, and unless the
  // matrix below gives WCSLIB's own directions at a few pixels around the reference pixel.
  static std::optional<GnomonicProjection> Of(const wcsprm& wcs);

  // The unit vector of the line of sight of FITS pixel (x, y) as the observer sees it: x towards
  // solar west, y north and z towards the Sun's centre, that is (cos Ty sin Tx, sin Ty, cos Ty
  // cos Tx) of its helioprojective longitude Tx and latitude Ty.
  std::array<double, 3> Direction(double x, double y) const {
    const std::array<double, 3> d = Ray(x, y);
    const double scale = 1 / std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    return {d[0] * scale, d[1] * scale, d[2] * scale};
  }
  // That direction before it is made a unit vector: its length is some positive number.
  std::array<double, 3> Ray(double x, double y) const {
    return {m_[0][0] * x + m_[0][1] * y + m_[0][2], m_[1][0] * x + m_[1][1] * y + m_[1][2],
            m_[2][0] * x + m_[2][1] * y + m_[2][2]};
  }

 private:
  double m_[3][3] = {};
};

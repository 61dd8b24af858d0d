#include "image/gnomonic_projection.h"

#include <cstring>

#include <wcs.h>
#include <wcstrig.h>

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

Matrix Product(const Matrix& a, const Matrix& b) {
  Matrix p{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) p[i][j] += a[i][k] * b[k][j];
  return p;
}

bool IsTan(const char* ctype) {
  const std::size_t length = std::strlen(ctype);
  return length >= 8 && std::strncmp(ctype + 4, "-TAN", 4) == 0 && (length == 8 || ctype[8] == ' ');
}

// WCSLIB's own line of sight of a pixel, or empty.
std::optional<std::array<double, 3>> WcslibDirection(const wcsprm& wcs, double x, double y) {
  const double pixcrd[2] = {x, y};
  double imgcrd[2], phi, theta, world[2];
  int status = 0;
  if (wcsp2s(const_cast<wcsprm*>(&wcs), 1, 2, pixcrd, imgcrd, &phi, &theta, world, &status) != 0 || status != 0)
    return std::nullopt;
  double sinX, cosX, sinY, cosY;
  sincosd(world[wcs.lng], &sinX, &cosX);
  sincosd(world[wcs.lat], &sinY, &cosY);
  return std::array<double, 3>{cosY * sinX, sinY, cosY * cosX};
}

// Directions that agree this closely (radians) are the same to rounding.
constexpr double kAgreement = 1e-12;

}  // namespace

std::optional<GnomonicProjection> GnomonicProjection::Of(const wcsprm& wcs) {
  if (wcs.naxis != 2 || wcs.lng < 0 || wcs.lat < 0 || wcs.ntab != 0) return std::nullopt;
  if (!IsTan(wcs.ctype[wcs.lng]) || !IsTan(wcs.ctype[wcs.lat])) return std::nullopt;
  const prjprm& projection = wcs.cel.prj;
  if (std::strncmp(projection.code, "TAN", 3) != 0 || wcs.cel.offset || projection.x0 != 0 || projection.y0 != 0)
    return std::nullopt;
  if (wcs.lin.dispre != nullptr || wcs.lin.disseq != nullptr) return std::nullopt;

  // The plane of projection, in degrees (wcsset turns CUNIT into degrees and CD into PC):
  // (x, y) = CDELT PC (p - CRPIX), on the homogeneous pixel.
  const auto planeRow = [&](int axis) {
    const double a = wcs.cdelt[axis] * wcs.pc[axis * 2 + 0], b = wcs.cdelt[axis] * wcs.pc[axis * 2 + 1];
    return std::array<double, 3>{a, b, -(a * wcs.crpix[0] + b * wcs.crpix[1])};
  };
  const std::array<double, 3> x = planeRow(wcs.lng), y = planeRow(wcs.lat);
  // The native direction of (x, y) under TAN is (-y, x, r0) up to its length: phi = arg(-y, x),
  // tan theta = r0 / r.
  const Matrix native{{{-y[0], -y[1], -y[2]}, {x[0], x[1], x[2]}, {0, 0, projection.r0}}};
  // The native sphere turned onto the sky by the Euler angles (alpha_p, 90 - delta_p, phi_p), as
  // WCSLIB's sphx2s turns it: first by -phi_p about the native pole, then about the x axis by
  // 90 - delta_p (euler[3] and euler[4] are its cosine and sine), then by alpha_p.
  const double* euler = wcs.cel.euler;
  double sinPhi, cosPhi, sinAlpha, cosAlpha;
  sincosd(euler[2], &sinPhi, &cosPhi);
  sincosd(euler[0], &sinAlpha, &cosAlpha);
  const double sinDelta = euler[3], cosDelta = euler[4];
  const Matrix byPhi{{{cosPhi, sinPhi, 0}, {-sinPhi, cosPhi, 0}, {0, 0, 1}}};
  const Matrix byDelta{{{-sinDelta, 0, cosDelta}, {0, -1, 0}, {cosDelta, 0, sinDelta}}};
  const Matrix byAlpha{{{cosAlpha, -sinAlpha, 0}, {sinAlpha, cosAlpha, 0}, {0, 0, 1}}};
  // The sky's (cos d cos a, cos d sin a, sin d) is the observer's (z, x, y).
  const Matrix toObserver{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
  const Matrix whole = Product(toObserver, Product(byAlpha, Product(byDelta, Product(byPhi, native))));

  GnomonicProjection gnomonic;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) gnomonic.m_[i][j] = whole[i][j];
  // What WCSLIB does that this leaves out shows here.
  for (const double dx : {0.0, -1500.5, 2000.0})
    for (const double dy : {0.0, 1700.5, -2200.0}) {
      const double px = wcs.crpix[0] + dx, py = wcs.crpix[1] + dy;
      const std::optional<std::array<double, 3>> expected = WcslibDirection(wcs, px, py);
      if (!expected) return std::nullopt;
      const std::array<double, 3> ours = gnomonic.Direction(px, py);
      for (int k = 0; k < 3; ++k)
        if (!(std::fabs(ours[k] - (*expected)[k]) <= kAgreement)) return std::nullopt;
    }
  return gnomonic;
}

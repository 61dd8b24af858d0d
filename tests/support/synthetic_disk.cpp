/*
 * Draws a disk that darkens towards its edge, with two-zone spots and repeatable noise, and
 * records which part each pixel belongs to. MuAt turns a position into mu; SpotsAlongDiameter
 * solves the same relation backwards to place spots at chosen values.
 */
#include "tests/support/synthetic_disk.h"

#include <cmath>
#include <limits>

double SyntheticDisk::MuAt(int column, int row) const {
  const double dx = column - centreColumn, dy = row - centreRow;
  const double d2 = dx * dx + dy * dy, r2 = radius * radius;
  // With radius 100, a distance of 60 gives sqrt(1 - 0.36) = 0.8. The edge itself counts as
  // outside.
  return d2 < r2 ? std::sqrt(1 - d2 / r2) : -1;
}

SyntheticDisk MakeSyntheticDisk(int width, int height, double centreColumn, double centreRow, double radius,
                                const std::vector<DiskSpot>& spots, double i0, double noise) {
  SyntheticDisk disk{width, height, centreColumn, centreRow, radius, {}, {}};
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  disk.intensity.assign(pixels, std::numeric_limits<float>::quiet_NaN());
  disk.part.assign(pixels, DiskPart::Off);
  std::uint64_t state = 0x9E3779B97F4A7C15u;  // a fixed LCG, the same picture every run
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      // Advanced before the off-disk test, so a pixel's noise does not depend on where the disk
      // lies.
      state = state * 6364136223846793005u + 1442695040888963407u;
      const double mu = disk.MuAt(column, row);
      if (mu < 0) continue;
      DiskPart part = DiskPart::Quiet;
      for (const DiskSpot& spot : spots) {
        const double d = std::hypot(column - spot.column, row - spot.row);
        // Umbra wins wherever spots overlap, whatever their order.
        if (d <= spot.umbraRadius) part = DiskPart::Umbra;
        else if (d <= spot.penumbraRadius && part != DiskPart::Umbra) part = DiskPart::Penumbra;
      }
      // Full i0 at mu 1, 0.7 of it at mu 0.5.
      const double local = i0 * (1 - 0.6 * (1 - mu));
      const double factor = part == DiskPart::Umbra ? 0.3 : part == DiskPart::Penumbra ? 0.75 : 1.0;
      // The top 53 bits over 2^53 give [0, 1), stretched to [-noise, noise).
      const double jitter = noise * (static_cast<double>(state >> 11) / 9007199254740992.0 * 2 - 1);
      const std::size_t at = static_cast<std::size_t>(row) * width + column;
      disk.intensity[at] = static_cast<float>(local * factor * (1 + jitter));
      disk.part[at] = part;
    }
  }
  return disk;
}

std::vector<DiskSpot> SpotsAlongDiameter(double centreColumn, double centreRow, double radius,
                                         const std::vector<double>& mus, double umbraRadius, double penumbraRadius) {
  std::vector<DiskSpot> spots;
  for (std::size_t k = 0; k < mus.size(); ++k) {
    // Each mu must lie within -1 to 1, or the root is NaN.
    const double distance = radius * std::sqrt(1 - mus[k] * mus[k]);
    const double side = k % 2 == 0 ? 1 : -1;
    spots.push_back({centreColumn + side * distance, centreRow, umbraRadius, penumbraRadius});
  }
  return spots;
}

#pragma once

#include <cstdint>
#include <vector>

#include "core/sample_view.h"

// A limb-darkened solar disk with sunspots, for the tests and benchmarks of the relative
// intensity: I = i0 (1 - 0.6 (1 - mu)) with mu = sqrt(1 - (d / radius)^2) for the distance d of a
// pixel's centre from the disk's centre, each spot's umbra at 0.3 and its penumbra at 0.75 of
// that local intensity, a deterministic noise of up to +-`noise` (relative) on every pixel, and
// NaN off the disk. Columns from 0 at the left, rows from 0 at the top.
struct DiskSpot {
  double column = 0, row = 0;
  double umbraRadius = 0, penumbraRadius = 0;
};

enum class DiskPart : std::uint8_t { Off, Quiet, Penumbra, Umbra };

struct SyntheticDisk {
  int width = 0, height = 0;
  double centreColumn = 0, centreRow = 0, radius = 0;
  std::vector<float> intensity;  // row by row
  std::vector<DiskPart> part;

  SampleView View() const {
    return {reinterpret_cast<const std::byte*>(intensity.data()), SampleType::F32, width, height,
            static_cast<std::ptrdiff_t>(width * sizeof(float)), sizeof(float), false, 1, 0, std::nullopt};
  }
  DiskPart PartAt(int column, int row) const { return part[static_cast<std::size_t>(row) * width + column]; }
  // mu of a pixel as the disk was made with; negative off the disk.
  double MuAt(int column, int row) const;
};

SyntheticDisk MakeSyntheticDisk(int width, int height, double centreColumn, double centreRow, double radius,
                                const std::vector<DiskSpot>& spots, double i0 = 50000, double noise = 0.01);

// Spots of the given radii along the disk's horizontal diameter, one at each mu of `mus`,
// alternately left and right of the centre.
std::vector<DiskSpot> SpotsAlongDiameter(double centreColumn, double centreRow, double radius,
                                         const std::vector<double>& mus, double umbraRadius, double penumbraRadius);

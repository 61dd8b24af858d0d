#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/grey_image.h"
#include "image/image_import.h"

// The samples of a one-band picture as a reader delivers them, row 0 at the top: 8-bit levels
// (`levels`, when `values` is empty) or any wider or real-valued data (`values`).
struct SamplePlane {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> levels;
  std::vector<double> values;
  std::string kind;  // what the samples are, for the description: "16-bit", "32-bit float", ...
};

struct MappedGrey {
  GreyImage grey;
  std::string mapping;  // "levels 12..4000 (finite min/max)", "8-bit as it is", ...
};

// Checks the mapping's own numbers: levels finite, percentiles within 0..100 with P1 <= P2.
// Empty when they are sound, otherwise the reason.
std::string MappingProblem(const GreyMapping& mapping);

// Maps the samples to levels as GreyMapping says. The plane's sample vectors are consumed.
MappedGrey MapToGrey(SamplePlane&& plane, const GreyMapping& mapping);

// The percentile p (0..100) of the finite values, linear between the two ranks around
// p / 100 * (n - 1); 0 when no value is finite.
double FinitePercentile(std::vector<double> finite, double p);

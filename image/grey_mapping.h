#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "core/sample_view.h"
#include "image/grey_image.h"
#include "image/plane_statistics.h"
#include "image/sample_plane.h"

// How the samples of an image become levels 0..255. 8-bit grey data keep their values under
// MinMax; other data are mapped linearly, level = 255 (v - LO) / (HI - LO) rounded half away
// from zero and clamped to 0..255, all 0 when HI = LO. MinMax takes the smallest and largest
// finite sample as LO and HI, Levels the given `low` and `high`, Stretch the percentiles `low`
// and `high` (0..100, linear between the ranks) of the finite samples. Infinities are clamped
// like any value outside LO..HI. Values are physical ones (the plane's zero + scale * stored).
//
// Undefined pixels (NaN, the blank value) take no part in LO and HI. When a picture has any,
// they alone become level 0 and the defined ones are mapped to 1..255 instead, level =
// 1 + 254 (v - LO) / (HI - LO) rounded and clamped to 1..255 (all 1 when HI = LO), 8-bit data
// too: so that any brightness window from 1 up leaves them out.
struct GreyMapping {
  enum class Kind { MinMax, Levels, Stretch } kind = Kind::MinMax;
  double low = 0, high = 0;
};

struct MappedGrey {
  GreyImage grey;
  std::string mapping;        // "levels 12..4000 (finite min/max)", "levels as they are", ...
  std::int64_t undefined = 0;  // how many pixels are undefined
};

// Checks the mapping's own numbers: levels finite, percentiles within 0..100 with P1 <= P2.
// Empty when they are sound, otherwise the reason.
std::string MappingProblem(const GreyMapping& mapping);

// The levels of one plane under one mapping, worked out once (LO and HI, the undefined pixels)
// and then given row by row, so that a caller may map a picture as it goes through it. The
// samples are read where they lie, in any layout and byte order the view describes; they must
// outlive it. A caller that has the plane's statistics (StatisticsOf) already may hand them over
// rather than have them found again.
class PlaneLevels {
 public:
  PlaneLevels(const SampleView& samples, const GreyMapping& mapping);
  PlaneLevels(const SampleView& samples, const GreyMapping& mapping, const PlaneStatistics& statistics);
  PlaneLevels(const SamplePlane& plane, const GreyMapping& mapping) : PlaneLevels(plane.View(), mapping) {}

  // The levels of the plane's row (0 at the top), `plane.width` of them, into `levels`.
  void MapRow(int row, std::uint8_t* levels) const { MapRowOf(samples_, row, levels); }
  // The levels of row `row` of `rows`, samples of the plane's own form (type, scale, zero and
  // blank) held apart from it, such as a block of its rows read from the file on their own.
  void MapRowOf(const SampleView& rows, int row, std::uint8_t* levels) const;

  // The stored values first..last, in their numeric order, whose level lies in low..high, for
  // 8- and 16-bit integer samples: one run of them, since the level grows (or, under a negative
  // scale, falls) with the stored value, so that a grey window is compared on the stored samples.
  // The blank value is left out of the question: no window selects an undefined pixel. An empty
  // run (first > last) where no value has such a level; nothing for other samples.
  std::optional<std::pair<std::int64_t, std::int64_t>> StoredRunOfLevels(int low, int high) const;
  // The same for real samples under no scaling: the values first..last (infinities among them)
  // whose level lies in low..high, NaN left out. Nothing for other samples, or where the mapping
  // is no rising one (HI not above LO); an empty interval (first > last) where no value has such
  // a level.
  std::optional<std::pair<double, double>> RealIntervalOfLevels(int low, int high) const;

  // What the mapping did, for the description line.
  const std::string& Text() const { return text_; }
  std::int64_t Undefined() const { return undefined_; }

 private:
  SampleView samples_;
  std::int64_t undefined_ = 0;
  bool asTheyAre_ = false;
  double low_ = 0, high_ = 0;
  std::vector<std::uint8_t> table_;  // the level of each stored value of 8- and 16-bit integers
  std::string text_;
};

// Maps the plane's samples to levels as GreyMapping says.
MappedGrey MapToGrey(const SamplePlane& plane, const GreyMapping& mapping);

#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "measure/box_counter.h"
#include "platform/outcome.h"

// The selection of a window split into its connected features (each sunspot, pore or magnetic
// element), with the sums that describe each feature's shape, found in one pass over the mask's
// rows: each row's runs of set bits are joined to the runs of the row before that touch them
// (a union-find over runs), so the work follows the runs, not the pixels.
namespace measure {

// Which pixels join two selected pixels into one feature: the eight around a pixel (its corners
// too) or only the four beside it.
enum class Connectivity { Eight, Four };

// The order in which the features are numbered: by the first pixel of each, the rows scanned
// from the top of the image plane or from its bottom (as a FITS image numbers its rows), each
// row from the left.
enum class ScanOrder { TopDown, BottomUp };

// A horizontal run of selected pixels of the image plane: 0-based row, columns first..last
// (inclusive), and the feature it belongs to (an index into FeatureLabels::features).
struct FeatureRun {
  int row = 0;
  int first = 0, last = 0;
  int feature = 0;
};

// A feature's shape in the image plane (0-based columns and rows, row 0 at the top).
struct FeatureShape {
  std::int64_t area = 0;
  // The bounding box, inclusive.
  int column1 = 0, row1 = 0, column2 = 0, row2 = 0;
  // The sums of its pixels' columns and rows (the centroid is their mean).
  std::int64_t sumColumns = 0, sumRows = 0;
  // The pixel edges between the feature and the pixels outside it: those not selected and those
  // beyond the region (the image's edge included).
  std::int64_t perimeter = 0;
  // Its pixels with at least one of their four neighbours not selected or beyond the region.
  std::int64_t boundary = 0;
};

struct FeatureLabels {
  // Every run of the selection within the region, in the scan order.
  std::vector<FeatureRun> runs;
  // The features numbered in the scan order of their first pixel: feature k is number k + 1.
  std::vector<FeatureShape> features;
};

// The most features a selection is split into: far more than a frame's spots, pores or magnetic
// elements, even of a noisy threshold, and few enough that their figures take some hundreds of
// megabytes at the most. A selection of more (a checkerboard, each pixel a feature) is refused,
// before its features take memory, rather than measured into exhausting it.
inline constexpr std::int64_t kLargestFeatureCount = 2'000'000;

// The features of the mask's pixels within the region (1-based, inclusive, rows from the top;
// parts beyond the image hold nothing). Pixels beyond the region are not selected for it. Fails
// on a selection of more than `largest` features.
Outcome<FeatureLabels> LabelFeatures(const WindowMask& mask, const Region& region, Connectivity connectivity,
                                     ScanOrder order, std::int64_t largest = kLargestFeatureCount);

// The runs of each feature, gathered: runs of feature k are runs[start[k] .. start[k + 1] - 1],
// each feature's runs in the scan order.
struct RunsByFeature {
  std::vector<FeatureRun> runs;
  std::vector<std::size_t> start;

  std::span<const FeatureRun> Of(std::size_t feature) const {
    return {runs.data() + start[feature], start[feature + 1] - start[feature]};
  }
};
RunsByFeature GatherRuns(const FeatureLabels& labels);

// The mask of one feature's bounding box holding only its pixels: the box's top-left pixel at
// column 0, row 0; with ScanOrder::BottomUp the rows upside down (the box's bottom row first), so
// that a grid laid from the mask's first corner starts at the bottom-left as a FITS image does.
WindowMask FeatureMask(std::span<const FeatureRun> runs, const FeatureShape& shape, ScanOrder order);

}  // namespace measure

#pragma once

#include <optional>
#include <vector>

#include "count/count_request.h"
#include "count/count_source.h"
#include "count/feature_records.h"
#include "count/selected_values.h"
#include "measure/feature_labels.h"
#include "measure/limb_darkening.h"

// The features of one window's selection on one image (`count --features`): the selection within
// the region split into connected features, the small ones left out, each other feature measured
// (its place, its area in pixels and on the solar sphere, its values, its outline and its own
// box-counting dimension) and the population's perimeter-area dimension fitted.

// The disk and quiet-Sun profile of a relative window, which give each pixel's I / I_QS(mu).
struct RelativeScale {
  measure::SolarDisk disk;
  measure::QuietSunProfile profile;
};

struct SurveyedFeatures {
  FeatureSurvey survey;
  // The labelling, and the number (1, 2, ...) of each labelled feature kept, 0 for those left out:
  // what a nested window's features are found in.
  measure::FeatureLabels labels;
  std::vector<std::int64_t> numbers;
};

// `selection` is the window's selection (its pixels, not their outline); `region` in the
// picture's numbering (rows from the top). The pixels' values are read from the source's
// samples, or, for a source counted in blocks, from `gathered`. What is counted of each feature
// for its own dimension follows the request's --measure. Fails on a selection of more features
// than are measured one by one (measure::kLargestFeatureCount).
Outcome<SurveyedFeatures> SurveyFeatures(const measure::WindowMask& selection, const CountSource& source,
                                         const measure::Region& region, const CountRequest& request,
                                         const std::optional<RelativeScale>& relative,
                                         const SelectedValues* gathered = nullptr);

// Of the windows of a request, the outer one of two nested windows (umbra within penumbra: the
// same kind, one's range within the other's, so that each pixel of the inner window is one of the
// outer's), or nothing when the request has not exactly two such windows.
struct NestedWindows {
  std::size_t outer = 0, inner = 1;
};
std::optional<NestedWindows> NestedWindowsOf(const std::vector<CountWindow>& windows);

// Gives each feature of the outer window the inner window's features that lie in it.
void LinkNestedFeatures(SurveyedFeatures& outer, const SurveyedFeatures& inner);

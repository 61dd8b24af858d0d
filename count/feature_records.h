#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "count/solar_place.h"
#include "measure/fit_warnings.h"

// What `count --features` found of each feature of a window's selection and of their population,
// as the outputs write it. Coordinates are the source's own (FITS numbering on a FITS image, rows
// from the top on other images), as --region takes them; every figure a frame cannot give (no
// solar header, no relative window, not a magnetogram, no nested window) is empty.

struct FeatureRecord {
  std::int64_t number = 0;  // 1, 2, ... in the scan order of each feature's first pixel
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // bounding box, inclusive
  double cx = 0, cy = 0;               // centroid: the mean of its pixels' coordinates
  std::int64_t areaPx = 0;
  // On the solar sphere: millionths of the hemisphere and square megametres, empty when a
  // pixel's corner lies off the disk; and the centroid's place.
  std::optional<double> areaMsh, areaMm2;
  SolarPlace place;
  // The physical values of its defined pixels.
  std::optional<double> valueMin, valueMean, valueMax, valueSum;
  // I / I_QS(mu) of its pixels, for a relative window.
  std::optional<double> relMin, relMean;
  // For a magnetogram: the sums of B and of |B| times each pixel's area on the sphere, Mx.
  std::optional<double> fluxMx, fluxAbsMx;
  std::int64_t perimeterPx = 0, boundaryPx = 0;
  // The box-counting dimension of the feature alone, over its bounding box, and its fit's
  // warnings.
  std::optional<double> d, dSe;
  std::vector<measure::FitWarning> warnings;
  // With a window nested inside this one: the numbers of its features inside this feature, their
  // pixels and their area in millionths of the hemisphere.
  std::optional<std::vector<std::int64_t>> inner;
  std::optional<std::int64_t> innerAreaPx;
  std::optional<double> innerAreaMsh;
};

struct FeaturePopulation {
  std::int64_t features = 0;
  // The features left out for being smaller than the smallest area.
  std::int64_t small = 0;
  std::int64_t areaTotalPx = 0;
  std::optional<double> areaTotalMsh;
  // The perimeter-area dimension (measure/perimeter_area_fit.h) and the features it was fitted to.
  std::optional<double> dPa, dPaSe, dPaR2;
  std::int64_t dPaPoints = 0;
};

struct FeatureSurvey {
  std::vector<FeatureRecord> features;
  FeaturePopulation population;
};

#include "count/feature_survey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "count/count_held_source.h"
#include "tests/support/header_records.h"
#include "count/count_image.h"
#include "platform/processor_share.h"

namespace {

constexpr int kSide = 128;
constexpr double kPixelArcsec = 20;
constexpr double kObserver = 1.495978707e11, kRadius = 6.957e8;  // metres

// A magnetogram of 20 arcsec pixels seen from 1 AU, the disk's centre between the four middle
// pixels.
const std::string kSolarHeader = HeaderRecords({
    "SIMPLE  =                    T", "BITPIX  =                  -64", "NAXIS   =                    2",
    "NAXIS1  =                  128", "NAXIS2  =                  128", "CTYPE1  = 'HPLN-TAN'",
    "CTYPE2  = 'HPLT-TAN'", "CUNIT1  = 'arcsec'", "CUNIT2  = 'arcsec'", "CDELT1  =                 20.0",
    "CDELT2  =                 20.0", "CRPIX1  =                 64.5", "CRPIX2  =                 64.5",
    "CRVAL1  =                  0.0", "CRVAL2  =                  0.0", "DSUN_OBS=        1.495978707E11",
    "RSUN_REF=             6.957E8", "BUNIT   = 'Gauss'", "END"});

struct Frame {
  std::vector<double> values = std::vector<double>(kSide * kSide, 0.0);
  void Fill(int column1, int row1, int column2, int row2, double value) {
    for (int row = row1; row <= row2; ++row)
      for (int column = column1; column <= column2; ++column) values[row * kSide + column] = value;
  }
  SampleView View() const {
    SampleView view;
    view.data = reinterpret_cast<const std::byte*>(values.data());
    view.type = SampleType::F64;
    view.width = view.height = kSide;
    view.rowStride = kSide * static_cast<std::ptrdiff_t>(sizeof(double));
    view.columnStride = sizeof(double);
    return view;
  }
};

std::vector<CountedImage> CountFeatures(const Frame& frame, std::vector<CountWindow> windows,
                                        std::vector<int> rasters = {8, 4},
                                        CountedPixels counted = CountedPixels::Area) {
  CountRequest request;
  request.counted = counted;
  request.plan.rasters = std::move(rasters);
  request.images = {"frame"};
  request.windows = std::move(windows);
  request.features = true;
  request.minimumFeatureArea = 1;
  EXPECT_TRUE(CheckCountRequest(request));
  const CountSource source = HeldCountSource(frame.View(), true, kSolarHeader);
  Outcome<MeasuredImage> measured = CountReadImage(request, "frame", source);
  EXPECT_TRUE(measured && measured->failure.empty());
  return measured ? measured->counted : std::vector<CountedImage>{};
}

TEST(FeatureSurvey, ASpotAtDiskCentreHasThePerspectiveAreaFluxAndPlace) {
  Frame frame;
  frame.Fill(61, 61, 66, 66, 1500);  // 6 x 6 pixels about the disk's centre, 1500 G
  const std::vector<CountedImage> counted = CountFeatures(frame, {measure::ValueWindow{1000, std::nullopt}});
  ASSERT_EQ(counted.size(), 1u);
  ASSERT_TRUE(counted[0].features);
  const std::vector<FeatureRecord>& features = counted[0].features->features;
  ASSERT_EQ(features.size(), 1u);
  const FeatureRecord& spot = features[0];
  // FITS numbering: plane rows 61..66 of 128 are FITS rows 62..67.
  EXPECT_EQ(spot.x1, 62);
  EXPECT_EQ(spot.x2, 67);
  EXPECT_EQ(spot.y1, 62);
  EXPECT_EQ(spot.y2, 67);
  EXPECT_DOUBLE_EQ(spot.cx, 64.5);
  EXPECT_DOUBLE_EQ(spot.cy, 64.5);
  EXPECT_EQ(spot.areaPx, 36);
  EXPECT_EQ(spot.perimeterPx, 24);
  EXPECT_EQ(spot.boundaryPx, 20);
  // Each pixel's solid angle times d^2 / cos(i): d the distance along its line of sight, at the
  // angle rho from disk centre, to the sphere's near side, D cos(rho) - sqrt(R^2 - D^2 sin^2(rho)),
  // and i the angle there between the line of sight and the sphere's normal, sin(i) = D sin(rho) / R;
  // summed over 8 x 8 points of each pixel. The count joins each pixel's corners by great circles,
  // where the pixel's own edges on the sphere are small circles: a part in 10^4 apart here.
  const double pixel = kPixelArcsec / 648000 * std::numbers::pi, step = pixel / 8;
  double area = 0;
  for (double x = 61 - 0.5 + 1.0 / 16; x < 66.5; x += 1.0 / 8)
    for (double y = 61 - 0.5 + 1.0 / 16; y < 66.5; y += 1.0 / 8) {
      const double rho = std::hypot(x - 63.5, y - 63.5) * pixel;
      const double sine = kObserver * std::sin(rho) / kRadius;
      const double d = kObserver * std::cos(rho) - std::sqrt(kRadius * kRadius - kObserver * kObserver * std::sin(rho) * std::sin(rho));
      area += step * step * d * d / std::sqrt(1 - sine * sine);
    }
  ASSERT_TRUE(spot.areaMsh && spot.areaMm2 && spot.fluxMx && spot.place.mu);
  EXPECT_NEAR(*spot.areaMsh / (area / (2 * std::numbers::pi * kRadius * kRadius) * 1e6), 1, 2e-4);
  EXPECT_NEAR(*spot.areaMm2 / (area / 1e12), 1, 2e-4);
  EXPECT_NEAR(*spot.fluxMx / (1500 * area * 1e4), 1, 2e-4);
  EXPECT_DOUBLE_EQ(*spot.fluxAbsMx, *spot.fluxMx);
  EXPECT_NEAR(*spot.place.hpcX, 0, 1e-9);
  EXPECT_NEAR(*spot.place.mu, 1, 1e-12);
  EXPECT_DOUBLE_EQ(*spot.valueSum, 36 * 1500.0);
  // Its own dimension is judged as any count is: 36 pixels are too few.
  ASSERT_FALSE(spot.warnings.empty());
  EXPECT_EQ(spot.warnings.front().code, measure::FitWarningCode::FewPixels);
  const FeaturePopulation& population = counted[0].features->population;
  EXPECT_EQ(population.features, 1);
  ASSERT_TRUE(population.areaTotalMsh);
  EXPECT_DOUBLE_EQ(*population.areaTotalMsh, *spot.areaMsh);
}

TEST(FeatureSurvey, NestedWindowsNameTheInnerFeaturesOfEachOuterOne) {
  Frame frame;
  frame.Fill(45, 45, 62, 62, 800);  // a spot with two umbrae
  frame.Fill(47, 47, 49, 49, 2000);
  frame.Fill(57, 57, 60, 59, 2000);
  frame.Fill(70, 70, 80, 75, 800);  // a pore
  // The umbra window first: the outer one is the window whose range holds the other's.
  const std::vector<CountedImage> counted = CountFeatures(
      frame, {measure::ValueWindow{1500, std::nullopt}, measure::ValueWindow{500, std::nullopt}});
  ASSERT_EQ(counted.size(), 2u);
  const std::vector<FeatureRecord>& spots = counted[1].features->features;
  const std::vector<FeatureRecord>& umbrae = counted[0].features->features;
  ASSERT_EQ(spots.size(), 2u);
  ASSERT_EQ(umbrae.size(), 2u);
  // Numbered from the bottom row up: the pore (plane rows 70..75) lies lower than the spot.
  EXPECT_EQ(spots[0].areaPx, 11 * 6);
  EXPECT_EQ(spots[1].inner, (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(umbrae[0].areaPx, 12);  // the lower umbra comes first from the bottom
  EXPECT_EQ(spots[1].innerAreaPx, 9 + 12);
  ASSERT_TRUE(spots[1].innerAreaMsh && umbrae[0].areaMsh && umbrae[1].areaMsh);
  EXPECT_DOUBLE_EQ(*spots[1].innerAreaMsh, *umbrae[0].areaMsh + *umbrae[1].areaMsh);
  EXPECT_EQ(spots[0].inner, std::vector<std::int64_t>{});
  EXPECT_EQ(spots[0].innerAreaPx, 0);
  EXPECT_FALSE(umbrae[0].inner);
}

TEST(FeatureSurvey, RastersLeftToTheRegionAreChosenOverEachFeaturesBox) {
  Frame frame;
  frame.Fill(40, 40, 79, 79, 1500);  // a filled square of 40 x 40 pixels: D = 2
  const std::vector<CountedImage> counted = CountFeatures(frame, {measure::ValueWindow{1000, std::nullopt}}, {});
  ASSERT_EQ(counted.size(), 1u);
  const std::vector<FeatureRecord>& features = counted[0].features->features;
  ASSERT_EQ(features.size(), 1u);
  ASSERT_TRUE(features[0].d);
  EXPECT_NEAR(*features[0].d, 2, 1e-9);
}

TEST(FeatureSurvey, WithTheOutlineCountedAFeaturesOwnDimensionIsThatOfItsOutline) {
  Frame frame;
  frame.Fill(40, 40, 79, 79, 1500);
  const std::vector<CountedImage> counted =
      CountFeatures(frame, {measure::ValueWindow{1000, std::nullopt}}, {8, 4}, CountedPixels::Boundary);
  const FeatureRecord& square = counted.at(0).features->features.at(0);
  EXPECT_EQ(square.areaPx, 1600) << "the feature is its pixels, whatever is counted";
  EXPECT_EQ(square.boundaryPx, 4 * 40 - 4);
  // The outline of a 40-pixel square lies in the ring of boxes of the grid of n x n boxes,
  // 4 n - 4 of them: n = 5 for the raster 8, 10 for the raster 4.
  ASSERT_TRUE(square.d);
  EXPECT_NEAR(*square.d, std::log((4.0 * 10 - 4) / (4.0 * 5 - 4)) / std::log(2.0), 1e-12);
}

TEST(FeatureSurvey, OnlyTwoWindowsOfOneKindWithNestedRangesAreNested) {
  using measure::BrightnessWindow;
  using measure::ValueWindow;
  EXPECT_FALSE(NestedWindowsOf({ValueWindow{1, 5}, ValueWindow{6, 9}}));
  EXPECT_FALSE(NestedWindowsOf({ValueWindow{1, 5}, BrightnessWindow{2, 3}}));
  EXPECT_FALSE(NestedWindowsOf({ValueWindow{1, 5}, ValueWindow{2, 3}, ValueWindow{2, 3}}));
  const std::optional<NestedWindows> nested = NestedWindowsOf({ValueWindow{2, 3}, ValueWindow{std::nullopt, 5}});
  ASSERT_TRUE(nested);
  EXPECT_EQ(nested->outer, 1u);
  EXPECT_EQ(nested->inner, 0u);
}

TEST(FeatureSurvey, FeatureOptionsWithoutFeaturesAreRefused) {
  CountRequest request;
  request.images = {"x"};
  request.minimumFeatureArea = 3;
  const Outcome<void> checked = CheckCountRequest(request);
  ASSERT_FALSE(checked);
  EXPECT_NE(checked.reason().find("--min-area"), std::string::npos);
  EXPECT_FALSE(ConnectivityOf(6));
}

// Each feature's figures are made by one thread in one order: the survey of many features is the
// same on one thread as on the machine's all.
TEST(FeatureSurvey, TheFiguresAreTheSameOnAnyNumberOfThreads) {
  Frame frame;
  std::uint32_t state = 12345;
  const auto next = [&] { return state = state * 1664525u + 1013904223u; };
  for (int spot = 0; spot < 400; ++spot) {
    const int column = static_cast<int>(next() % 120), row = static_cast<int>(next() % 120);
    frame.Fill(column, row, column + static_cast<int>(next() % 6), row + static_cast<int>(next() % 5), 1500.0 + spot);
  }
  const auto survey = [&] {
    const std::vector<CountedImage> counted = CountFeatures(frame, {measure::ValueWindow{1000.0, std::nullopt, false}});
    EXPECT_EQ(counted.size(), 1u);
    return counted.empty() || !counted[0].features ? FeatureSurvey{} : *counted[0].features;
  };
  const FeatureSurvey all = survey();
  // As many other computations as processors leave this one a share of one thread.
  std::vector<std::unique_ptr<ProcessorShare>> others;
  for (unsigned k = 0; k < std::max(1u, std::thread::hardware_concurrency()); ++k)
    others.push_back(std::make_unique<ProcessorShare>());
  ASSERT_EQ(ProcessorShare().Threads(), 1u);
  const FeatureSurvey one = survey();
  ASSERT_GT(all.features.size(), 100u);
  ASSERT_EQ(one.features.size(), all.features.size());
  for (std::size_t k = 0; k < all.features.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "feature " << k + 1);
    const FeatureRecord &a = all.features[k], &b = one.features[k];
    EXPECT_EQ(a.areaPx, b.areaPx);
    EXPECT_EQ(a.areaMsh, b.areaMsh);  // to the last bit
    EXPECT_EQ(a.fluxMx, b.fluxMx);
    EXPECT_EQ(a.valueSum, b.valueSum);
    EXPECT_EQ(a.d, b.d);
    EXPECT_EQ(a.warnings.size(), b.warnings.size());
  }
  EXPECT_EQ(all.population.areaTotalMsh, one.population.areaTotalMsh);
}

}  // namespace

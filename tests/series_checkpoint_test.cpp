/*
 * Measures seeded noise with and without a checkpoint callback and compares the results, then
 * throws from the callback to end a measurement partway.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "measure/series_measurement.h"

// The checkpoint of a series: reached throughout a long count, changing nothing it measures, and
// able to stop it by throwing.
namespace {

using measure::Grid;
using measure::OriginPlan;
using measure::SeriesPlan;

struct Noise {
  std::vector<std::uint8_t> pixels;
  measure::WindowMask mask;
};

// The seed is fixed and the generator's sequence is set by the C++ standard, so each run gets the
// same pixels. The window 0 to 40 takes 41 of 256 values, about 16 percent of them.
Noise NoiseOf(int side) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side) * side);
  std::mt19937 random(11);
  for (std::uint8_t& p : pixels) p = static_cast<std::uint8_t>(random() % 256);
  measure::WindowMask mask = measure::WindowMask::Build({pixels.data(), side, side, side}, {0, 40});
  return {std::move(pixels), std::move(mask)};
}

// A type of its own, so that EXPECT_THROW cannot be satisfied by some other runtime error.
struct Stopped : std::runtime_error {
  Stopped() : std::runtime_error("stopped") {}
};

TEST(SeriesCheckpointTest, EveryPlanReachesItAndMeasuresAsWithout) {
  const Noise noise = NoiseOf(150);
  const measure::Region region{1, 1, 150, 150};
  const std::vector<int> rasters{64, 32, 16, 8, 4};
  const SeriesPlan plans[] = {{rasters, Grid::Seed, {}},
                              {rasters, Grid::Cover, {}},
                              {rasters, Grid::Cover, {OriginPlan::Kind::All, 0}},
                              {rasters, Grid::Cover, {OriginPlan::Kind::Spread, 3000}}};
  for (const SeriesPlan& plan : plans) {
    int reached = 0;
    const measure::SeriesMeasurement checked = measure::MeasureSeries(noise.mask, region, plan, [&] { ++reached; });
    const measure::SeriesMeasurement plain = measure::MeasureSeries(noise.mask, region, plan);
    // A lower bound only: at least five calls for the five rasters, however many more a plan
    // makes.
    EXPECT_GE(reached, static_cast<int>(rasters.size()));
    ASSERT_EQ(checked.rasters.size(), plain.rasters.size());
    for (std::size_t k = 0; k < plain.rasters.size(); ++k) EXPECT_EQ(checked.rasters[k].boxes, plain.rasters[k].boxes);
    // Exact equality is intended, as both runs do the same arithmetic. Where a plan yields no
    // figure, two empty optionals also compare equal.
    EXPECT_EQ(checked.fit.dimension, plain.fit.dimension);
    EXPECT_EQ(checked.dimensionOverOrigins.mean, plain.dimensionOverOrigins.mean);
  }
}

TEST(SeriesCheckpointTest, AThrowingCheckpointStopsACountOfEveryOriginEarly) {
  const Noise noise = NoiseOf(300);
  const SeriesPlan plan{{256, 128, 64, 32}, Grid::Cover, {OriginPlan::Kind::All, 0}};
  int reached = 0;
  EXPECT_THROW(measure::MeasureSeries(noise.mask, {1, 1, 300, 300}, plan,
                                      [&] {
                                        // Throws at the sixth call only. If the exception were
                                        // swallowed, counting would go on and push reached past 6.
                                        if (++reached == 6) throw Stopped();
                                      }),
               Stopped);
  EXPECT_EQ(reached, 6);
}

}  // namespace

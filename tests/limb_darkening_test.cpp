#include "measure/limb_darkening.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "tests/support/synthetic_disk.h"

namespace {

using measure::FitQuietSun;
using measure::LimbFitSettings;
using measure::QuietSunProfile;
using measure::RelativeDefinedMask;
using measure::RelativeMask;
using measure::RelativeWindow;
using measure::SolarDisk;
using measure::WindowMask;

// Spots from the centre out to the limb, down to mu = 0.1 and below it.
const std::vector<double> kSpotMus = {1.0, 0.9, 0.75, 0.6, 0.45, 0.3, 0.2, 0.15, 0.12, 0.1, 0.08};

SyntheticDisk SpottedDisk() {
  const double cx = 330.5, cy = 300.25, radius = 280;
  return MakeSyntheticDisk(680, 620, cx, cy, radius, SpotsAlongDiameter(cx, cy, radius, kSpotMus, 4, 9));
}

SolarDisk DiskOf(const SyntheticDisk& d) { return {d.centreColumn, d.centreRow, d.radius}; }

// The pixels of the parts given with mu of at least `minimumMu`, as the picture was made.
std::vector<bool> PartPixels(const SyntheticDisk& d, std::vector<DiskPart> parts, double minimumMu) {
  std::vector<bool> bits;
  for (int row = 0; row < d.height; ++row)
    for (int column = 0; column < d.width; ++column) {
      const DiskPart part = d.PartAt(column, row);
      bool wanted = false;
      for (DiskPart p : parts) wanted = wanted || p == part;
      bits.push_back(wanted && d.MuAt(column, row) >= minimumMu);
    }
  return bits;
}

std::vector<bool> Bits(const WindowMask& mask) {
  std::vector<bool> bits;
  for (int row = 0; row < mask.height(); ++row)
    for (int column = 0; column < mask.width(); ++column) bits.push_back(mask.InWindow(column, row));
  return bits;
}

TEST(LimbDarkeningTest, QuietSunProfileFollowsTheDisksLimbDarkening) {
  const SyntheticDisk d = SpottedDisk();
  const std::optional<QuietSunProfile> profile = FitQuietSun(d.View(), DiskOf(d));
  ASSERT_TRUE(profile.has_value());
  EXPECT_EQ(profile->bins, 90) << "every bin of 0.10..1.00 holds enough pixels";
  // I0 (1 - 0.6 (1 - mu)) with 1% noise and spots in the bins: within 0.5%.
  for (double mu = 0.1; mu <= 1.0; mu += 0.05) EXPECT_NEAR(profile->At(mu) / (50000 * (0.4 + 0.6 * mu)), 1.0, 0.005) << mu;
}

TEST(LimbDarkeningTest, RelativeWindowsGiveExactlyTheUmbraAndThePenumbraAtEveryMu) {
  const SyntheticDisk d = SpottedDisk();
  const std::optional<QuietSunProfile> profile = FitQuietSun(d.View(), DiskOf(d));
  ASSERT_TRUE(profile.has_value());
  struct Case {
    int line;
    RelativeWindow window;
    std::vector<DiskPart> parts;
  };
  const Case cases[] = {
      {__LINE__, {0.0, 0.65, 0.1}, {DiskPart::Umbra}},
      {__LINE__, {0.65, 0.9, 0.1}, {DiskPart::Penumbra}},
      {__LINE__, {std::nullopt, 0.9, 0.1}, {DiskPart::Umbra, DiskPart::Penumbra}},
      {__LINE__, {0.9, std::nullopt, 0.1}, {DiskPart::Quiet}},
      {__LINE__, {0.0, 0.65, 0.5}, {DiskPart::Umbra}},  // a higher minimum mu drops the spots nearer the limb
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<bool> expected = PartPixels(d, c.parts, c.window.minimumMu);
    EXPECT_EQ(Bits(RelativeMask(d.View(), DiskOf(d), *profile, c.window)), expected);
  }
  // The cases above reach the limb: umbra pixels with mu between 0.1 and 0.11 are among them.
  int nearMinimum = 0;
  for (int row = 0; row < d.height; ++row)
    for (int column = 0; column < d.width; ++column) {
      const double mu = d.MuAt(column, row);
      nearMinimum += d.PartAt(column, row) == DiskPart::Umbra && mu >= 0.1 && mu < 0.11;
    }
  EXPECT_GT(nearMinimum, 3);
}

TEST(LimbDarkeningTest, PixelsOffTheDiskOrBelowTheMinimumMuAreUndefinedForTheWindow) {
  const SyntheticDisk d = SpottedDisk();
  const std::optional<QuietSunProfile> profile = FitQuietSun(d.View(), DiskOf(d));
  ASSERT_TRUE(profile.has_value());
  for (double minimumMu : {0.1, 0.4}) {
    SCOPED_TRACE(minimumMu);
    EXPECT_EQ(Bits(RelativeDefinedMask(d.View(), DiskOf(d), *profile, minimumMu)),
              PartPixels(d, {DiskPart::Quiet, DiskPart::Penumbra, DiskPart::Umbra}, minimumMu));
  }
}

TEST(LimbDarkeningTest, SampledFitOfALargeDiskMatchesTheFullOne) {
  const SyntheticDisk d = SpottedDisk();
  LimbFitSettings everyPixel;
  everyPixel.sampleLimit = 1 << 30;
  LimbFitSettings sampled;
  sampled.sampleLimit = 40000;  // every 4th row and column of this disk
  const auto full = FitQuietSun(d.View(), DiskOf(d), everyPixel);
  const auto fromSample = FitQuietSun(d.View(), DiskOf(d), sampled);
  ASSERT_TRUE(full.has_value() && fromSample.has_value());
  for (double mu = 0.1; mu <= 1.0; mu += 0.1) EXPECT_NEAR(fromSample->At(mu) / full->At(mu), 1.0, 0.003) << mu;
}

TEST(LimbDarkeningTest, NoProfileWithoutEnoughOfTheDisk) {
  const SyntheticDisk d = SpottedDisk();
  // A disk of a few pixels fills too few bins for a fifth-degree polynomial.
  EXPECT_FALSE(FitQuietSun(d.View(), {100, 100, 3}).has_value());
  // A disk whose pixels are all undefined.
  EXPECT_FALSE(FitQuietSun(d.View(), {5000, 5000, 100}).has_value());
  EXPECT_FALSE(FitQuietSun(d.View(), {300, 300, 0}).has_value());
}

}  // namespace

/*
 * Carries solar points forward in time and checks how far the frame turns, where the box around a
 * carried point lands and which inputs are refused. The samples are uniform, so the results rest
 * on each header's coordinates and observation time. A request is made from a centre and a start
 * time, then given its size and unit; TrackedRegion resolves it against a source, and
 * FollowedPlace shifts that result towards a centroid.
 */
#include "count/track_region.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "count/count_held_source.h"
#include "tests/support/header_records.h"
#include "image/solar_rotation.h"

// Where the tracked region lands is checked against sunpy in tests/python/test_track.py; here
// the geometry's own consistency and the rules of the box, under the sanitizers too.

namespace {

// The disc centre falls on 128.5, the middle of 256 pixels. The solar radius is about 959 arcsec,
// or 120 pixels of 8, so the whole disc fits in the frame.
std::string FrameHeader(const std::string& date) {
  return HeaderRecords({"CTYPE1  = 'HPLN-TAN'", "CTYPE2  = 'HPLT-TAN'", "CUNIT1  = 'arcsec'", "CUNIT2  = 'arcsec'",
                 "CDELT1  = 8.0", "CDELT2  = 8.0", "CRPIX1  = 128.5", "CRPIX2  = 128.5", "CRVAL1  = 0.0",
                 "CRVAL2  = 0.0", "DSUN_OBS= 1.496E11", "HGLN_OBS= 0.0", "HGLT_OBS= -4.0", "RSUN_REF= 695700000.0",
                 "DATE-OBS= '" + date + "'", "END"});
}

ObservationTime At(const std::string& text) { return *UtcTimeOf(text); }

}  // namespace

TEST(TrackRegionTest, NoTimeNoRotationAndTheFrameTurnsWithTheEarthsYear) {
  const ObservationTime start = At("2014-01-01T00:00:00");
  const StonyhurstPoint point{-20, 35};
  const StonyhurstPoint same = CarryByRotation(point, start, start, RotationModel::Howard);
  EXPECT_DOUBLE_EQ(same.longitude, point.longitude);
  EXPECT_DOUBLE_EQ(same.latitude, point.latitude);
  // The Sun-Earth line turns about 360 degrees in a year, 0.9856 degrees a day on the mean.
  const double year = StonyhurstFrameTurn(start, At("2015-01-01T06:00:00"));
  // 365.25 days at 0.9856 degrees make 359.99, and the expected value near 0 means that whole
  // turns are dropped from the result.
  EXPECT_NEAR(year, 0, 0.05) << "a whole turn";
  EXPECT_NEAR(StonyhurstFrameTurn(start, At("2014-01-11T00:00:00")) / 10, 1.019, 0.01) << "near perihelion, faster";
  EXPECT_NEAR(StonyhurstFrameTurn(At("2014-07-01T00:00:00"), At("2014-07-11T00:00:00")) / 10, 0.953, 0.01)
      << "near aphelion, slower";
}

TEST(TrackRegionTest, TheBoxStandsOnThePixelWhereTheCarriedPointIsSeen) {
  std::vector<float> samples(256 * 256, 1.0f);
  const SampleView view{reinterpret_cast<const std::byte*>(samples.data()), SampleType::F32, 256, 256,
                        256 * sizeof(float), sizeof(float), false, 1, 0, std::nullopt};
  const CountSource source = HeldCountSource(view, true, FrameHeader("2014-01-02T12:00:00"));
  TrackRequest track = *TrackCentreAt(-30, 20, "2014-01-01T00:00:00");
  track.unit = TrackSizeUnit::Pixels;
  // Odd sides give the box a single centre pixel, so (x1 + x2) / 2 below is a whole number.
  track.width = 9, track.height = 7;
  const Outcome<TrackedPlace> place = TrackedRegion(track, source);
  ASSERT_TRUE(place) << place.reason();
  const measure::Region& r = place->region;
  EXPECT_EQ(r.x2 - r.x1 + 1, 9);
  EXPECT_EQ(r.y2 - r.y1 + 1, 7);
  // The box's centre pixel sees, back through the world coordinates, the carried point.
  const std::optional<Heliographic> seen = source.coordinates.PixelToHeliographic({(r.x1 + r.x2) / 2.0, (r.y1 + r.y2) / 2.0});
  ASSERT_TRUE(seen);
  EXPECT_NEAR(seen->longitude, place->centre.carried.longitude, 0.6);
  EXPECT_NEAR(seen->latitude, place->centre.carried.latitude, 0.6);
  EXPECT_GT(place->centre.carried.longitude, -30 + 1.5 * 12) << "a day and a half of rotation at 20 degrees";

  // Followed to a centroid far away, the box moves by a quarter of its sides at most.
  const TrackedPlace followed = FollowedPlace(*place, {r.x1 + 40.0, r.y1 - 40.0}, source);
  // A quarter of 9 is 2.25 and a quarter of 7 is 1.75; the steps of 2 and 1 show the limit cut
  // down to whole pixels.
  EXPECT_EQ(followed.centre.dx, 2);
  EXPECT_EQ(followed.centre.dy, -1);
  EXPECT_EQ(followed.region.x1, r.x1 + 2);
  EXPECT_EQ(followed.region.y1, r.y1 - 1);
}

TEST(TrackRegionTest, ACentreBehindTheLimbOrAFrameWithoutTimeIsRefused) {
  std::vector<float> samples(256 * 256, 1.0f);
  const SampleView view{reinterpret_cast<const std::byte*>(samples.data()), SampleType::F32, 256, 256,
                        256 * sizeof(float), sizeof(float), false, 1, 0, std::nullopt};
  TrackRequest track = *TrackCentreAt(60, 0, "2014-01-01T00:00:00");
  track.unit = TrackSizeUnit::Arcsec;
  track.width = track.height = 100;
  // Three days at even 12 degrees a day take longitude 60 to 96, past the limb near 90.
  const CountSource later = HeldCountSource(view, true, FrameHeader("2014-01-04T00:00:00"));
  const Outcome<TrackedPlace> behind = TrackedRegion(track, later);
  ASSERT_FALSE(behind);
  EXPECT_NE(behind.reason().find("behind the limb"), std::string::npos) << behind.reason();
  // This header has no DATE-OBS, so there is no end time to carry the point to.
  const CountSource timeless = HeldCountSource(view, true, HeaderRecords({"CTYPE1  = 'HPLN-TAN'", "END"}));
  EXPECT_FALSE(TrackedRegion(track, timeless));
  for (const char* bad : {"2014-13-01T00:00:00", "2014-01-01T25:00:00", "2014-01-01 00:00:00.5.5", "yesterday", ""})
    EXPECT_FALSE(UtcTimeOf(bad)) << bad;
  // A date alone, a time without seconds, a fraction with Z and the leap second 60 must parse as
  // well.
  for (const char* good : {"2014-01-01", "2014-01-01T00:00", "2014-01-01T00:00:45.35Z", "2016-12-31T23:59:60"})
    EXPECT_TRUE(UtcTimeOf(good)) << good;
}

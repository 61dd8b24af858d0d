/*
 * Checks SolarCoordinates against numbers computed by sunpy and astropy, and checks it and
 * FitsHeaderKeys against small headers written out by hand. For the comparison, a Python script is
 * run once per frame and prints one record per line; SunpyExpectations parses these into a
 * FrameExpectations, whose header text then goes through Checked into SolarCoordinates, so both
 * sides work from the same cards. The hand-written headers take the same route through Header and
 * Checked, and cover what must yield no value. Without the Python modules the comparison is
 * skipped, while the other tests still run.
 */
#include "image/solar_coordinates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "image/fits/fits_header_keys.h"
#include "tests/support/header_records.h"
#include "tests/support/python_output.h"
#include "tests/support/source_path.h"

namespace {

// What tests/solar/sunpy_expectations.py printed for one frame.
struct PixelExpectation {
  FitsPixel pixel;
  double tx = 0, ty = 0, longitude = 0, latitude = 0, mu = 0;  // the last three NaN off the disk
};
// Compared from sky to pixel, the opposite direction to PixelExpectation. The order matters: the
// first four corners printed for a frame form one rectangle.
struct CornerExpectation {
  Helioprojective point;
  FitsPixel pixel;
};
struct RasterExpectation {
  double raster = 0, arcsec = 0, megametres = 0;
};
struct FrameExpectations {
  std::string header;
  std::map<std::string, std::string> texts;
  double cdelt1 = 0, cdelt2 = 0;
  DiskInPixels disk;
  std::vector<PixelExpectation> pixels;
  std::vector<CornerExpectation> corners;
  std::vector<RasterExpectation> rasters;
};

// Each line is a kind, a space and the values; lines of an unknown kind are ignored. Nothing is
// returned only when PythonOutput gives nothing, so output without usable lines yields empty
// lists, which the caller has to rule out.
std::optional<FrameExpectations> SunpyExpectations(const std::string& frame) {
  const std::optional<std::string> output = PythonOutput(SourcePath("tests/solar/sunpy_expectations.py"), frame);
  if (!output) return std::nullopt;
  FrameExpectations e;
  std::istringstream lines(*output);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t space = line.find(' ');
    // A line without a space is all kind and gets an empty rest; npos + 1 would wrap to 0 and copy
    // the whole line into it.
    const std::string kind = line.substr(0, space), rest = space == std::string::npos ? "" : line.substr(space + 1);
    std::istringstream in(rest);
    if (kind == "header") {
      // Taken whole rather than with >>, which would stop at the first blank: the position of
      // every character in a card counts.
      e.header = rest;
    } else if (kind == "text") {
      const std::size_t gap = rest.find(' ');
      // Split at the first blank only, so a value may hold blanks itself: "BUNIT a b" stores "a b"
      // under BUNIT.
      e.texts[rest.substr(0, gap)] = rest.substr(gap + 1);
    } else if (kind == "scale") {
      in >> e.cdelt1 >> e.cdelt2;
    } else if (kind == "disk") {
      in >> e.disk.centre.x >> e.disk.centre.y >> e.disk.radius;
    } else if (kind == "pixel") {
      PixelExpectation p;
      // Read as words because >> into a double does not portably accept "nan", which stands here
      // for a point off the disk; std::stod does.
      std::string lon, lat, mu;
      in >> p.pixel.x >> p.pixel.y >> p.tx >> p.ty >> lon >> lat >> mu;
      p.longitude = std::stod(lon), p.latitude = std::stod(lat), p.mu = std::stod(mu);
      e.pixels.push_back(p);
    } else if (kind == "corner") {
      CornerExpectation c;
      in >> c.point.x >> c.point.y >> c.pixel.x >> c.pixel.y;
      e.corners.push_back(c);
    } else if (kind == "raster") {
      RasterExpectation r;
      in >> r.raster >> r.arcsec >> r.megametres;
      e.rasters.push_back(r);
    }
  }
  return e;
}

std::string TextOr(const std::optional<std::string>& text) { return text.value_or("<none>"); }

// EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value. A
// rejected text marks the test as failed, and the test goes on with an empty header.
CheckedFitsHeader Checked(const std::string& text) {
  const Outcome<CheckedFitsHeader> checked = CheckFitsHeaderCards(text);
  EXPECT_TRUE(checked) << checked.reason();
  return checked ? *checked : CheckedFitsHeader();
}

std::string Expected(const FrameExpectations& e, const std::string& key) {
  const auto at = e.texts.find(key);
  return at == e.texts.end() ? "<none>" : at->second;
}

// The frames sunpy ships (the HMI continuum, rotated about 180 degrees, and AIA 171) and
// synthetic frames with B0 != 0 and CROTA2, a PC matrix in degrees and a CD matrix.
class SolarCoordinatesAgainstSunpy : public testing::TestWithParam<const char*> {};

TEST_P(SolarCoordinatesAgainstSunpy, AgreeWithSunpyAndAstropy) {
  if (!PythonHasModules("sunpy.map, sunpy.coordinates, astropy.wcs"))
    GTEST_SKIP() << "needs sunpy (Debian's python3-sunpy)";
  const std::optional<FrameExpectations> e = SunpyExpectations(GetParam());
  ASSERT_TRUE(e.has_value()) << "tests/solar/sunpy_expectations.py failed";
  const SolarCoordinates solar(Checked(e->header));
  ASSERT_TRUE(solar.HasWorldCoordinates());

  EXPECT_EQ(TextOr(solar.DateObs()), e->texts.count("DATE-OBS") ? Expected(*e, "DATE-OBS") : Expected(*e, "T_OBS"));
  EXPECT_EQ(TextOr(solar.Telescope()), Expected(*e, "TELESCOP"));
  EXPECT_EQ(TextOr(solar.Instrument()), Expected(*e, "INSTRUME"));
  EXPECT_EQ(TextOr(solar.Wavelength()), Expected(*e, "WAVELNTH"));
  EXPECT_EQ(TextOr(solar.Bunit()), Expected(*e, "BUNIT"));

  EXPECT_NEAR(solar.Cdelt1Arcsec().value_or(0), e->cdelt1, 1e-9);
  EXPECT_NEAR(solar.Cdelt2Arcsec().value_or(0), e->cdelt2, 1e-9);

  const std::optional<DiskInPixels> disk = solar.Disk();
  ASSERT_TRUE(disk.has_value());
  EXPECT_NEAR(disk->centre.x, e->disk.centre.x, 1e-6);
  EXPECT_NEAR(disk->centre.y, e->disk.centre.y, 1e-6);
  // Relative tolerance: a radius of 1900 pixels may differ by 0.0019.
  EXPECT_NEAR(disk->radius, e->disk.radius, 1e-6 * e->disk.radius);

  // An empty list would let the loop below pass without comparing anything.
  ASSERT_FALSE(e->pixels.empty());
  int onDisk = 0;
  for (const PixelExpectation& p : e->pixels) {
    SCOPED_TRACE(testing::Message() << "pixel (" << p.pixel.x << ", " << p.pixel.y << ")");
    const std::optional<Helioprojective> seen = solar.PixelToHelioprojective(p.pixel);
    ASSERT_TRUE(seen.has_value());
    EXPECT_NEAR(seen->x, p.tx, 0.01);
    EXPECT_NEAR(seen->y, p.ty, 0.01);
    const std::optional<Heliographic> place = solar.PixelToHeliographic(p.pixel);
    // Both sides must agree on which points are off the disk, so past this line a missing place
    // means the expected values are NaN and there is nothing more to compare.
    ASSERT_EQ(place.has_value(), !std::isnan(p.mu));
    if (!place) continue;
    ++onDisk;
    EXPECT_NEAR(place->longitude, p.longitude, 0.01);
    EXPECT_NEAR(place->latitude, p.latitude, 0.01);
    EXPECT_NEAR(place->mu, p.mu, 1e-4);
    // Rounding can leave mu slightly above 1, where acos gives NaN, hence the min; a mu of 0.5
    // means 60 degrees. The fallback is -1 because 0 is a valid angle, at the disk centre.
    EXPECT_NEAR(solar.AngleFromDiskCentre(p.pixel).value_or(-1), std::acos(std::min(p.mu, 1.0)) * 180 / M_PI, 0.01);
  }
  EXPECT_GT(onDisk, 4) << "the points reach the disk";

  for (const CornerExpectation& c : e->corners) {
    SCOPED_TRACE(testing::Message() << "corner (" << c.point.x << ", " << c.point.y << ")");
    const std::optional<FitsPixel> at = solar.HelioprojectiveToPixel(c.point);
    ASSERT_TRUE(at.has_value());
    EXPECT_NEAR(at->x, c.pixel.x, 1e-6);
    EXPECT_NEAR(at->y, c.pixel.y, 1e-6);
  }
  // The rectangle of the first two corners; the next two are its other corners.
  ASSERT_GE(e->corners.size(), 4u);
  // Starts inside out, so the first corner replaces all four bounds. All four corners are needed
  // because a frame may be rotated: at 45 degrees, two opposite corners of a square can share one
  // pixel column and would give a box without width.
  FitsPixelBox expected{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
  for (int k = 0; k < 4; ++k) {
    // Rounds to the nearest pixel, halves upwards: 10.5 gives 11 and -0.7 gives -1, where a bare
    // cast would cut -0.7 to 0.
    const int x = static_cast<int>(std::floor(e->corners[k].pixel.x + 0.5));
    const int y = static_cast<int>(std::floor(e->corners[k].pixel.y + 0.5));
    expected = {std::min(expected.x1, x), std::min(expected.y1, y), std::max(expected.x2, x), std::max(expected.y2, y)};
  }
  const std::optional<FitsPixelBox> box = solar.PixelBoxOfArcsec(e->corners[0].point, e->corners[1].point);
  ASSERT_TRUE(box.has_value());
  // The outer parentheses keep the macro from splitting its arguments at the commas within the
  // braces.
  EXPECT_EQ((std::vector<int>{box->x1, box->y1, box->x2, box->y2}),
            (std::vector<int>{expected.x1, expected.y1, expected.x2, expected.y2}));

  for (const RasterExpectation& r : e->rasters) {
    // The tolerance scales with the expected size, which therefore must not be negative.
    EXPECT_NEAR(solar.RasterArcsec(r.raster).value_or(0), r.arcsec, 1e-9 * r.arcsec);
    EXPECT_NEAR(solar.RasterMegametres(r.raster).value_or(0), r.megametres, 1e-9 * r.megametres);
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, SolarCoordinatesAgainstSunpy,
                         testing::Values("hmi", "aia", "eit", "rotated", "pc-degrees", "cd-matrix"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "pc-degrees" becomes "pc_degrees".
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

// Keyrecords of 80 characters from "KEY = value" texts, checked.
CheckedFitsHeader Header(const std::vector<std::string>& records) { return Checked(HeaderRecords(records)); }

// DSUN_OBS is present, yet without axes there is no scale to turn a raster into megametres. The
// plain keywords still work, with T_OBS supplying the date.
TEST(SolarCoordinatesTest, HeaderWithoutWorldCoordinatesGivesOnlyItsKeywords) {
  const SolarCoordinates solar(Header({"SIMPLE  =                    T", "NAXIS   =                    2",
                                       "TELESCOP= 'Ondrejov'           / where", "T_OBS   = '1991-07-11T17:00'",
                                       "DSUN_OBS=        1.5E11", "END"}));
  EXPECT_FALSE(solar.HasWorldCoordinates());
  EXPECT_EQ(TextOr(solar.Telescope()), "Ondrejov");
  EXPECT_EQ(TextOr(solar.DateObs()), "1991-07-11T17:00");
  EXPECT_EQ(TextOr(solar.Instrument()), "<none>");
  EXPECT_FALSE(solar.Cdelt1Arcsec().has_value());
  EXPECT_FALSE(solar.RasterMegametres(8).has_value());
  EXPECT_FALSE(solar.PixelToHelioprojective({1, 1}).has_value());
  EXPECT_FALSE(solar.PixelToHeliographic({1, 1}).has_value());
  EXPECT_FALSE(solar.Disk().has_value());
  EXPECT_FALSE(solar.PixelBoxOfArcsec({0, 0}, {10, 10}).has_value());
  // Nothing at all, or a record cut short.
  EXPECT_FALSE(SolarCoordinates(Checked("")).HasWorldCoordinates());
  // Checked also expects success, so neither the empty text nor these nine characters may be
  // rejected as a header.
  EXPECT_FALSE(SolarCoordinates(Checked("SIMPLE  =")).DateObs().has_value());
}

// Both axes have a type, a scale and a reference value, but they are right ascension and
// declination.
TEST(SolarCoordinatesTest, CelestialAxesOtherThanHelioprojectiveAreNotTakenForTheSun) {
  const SolarCoordinates solar(Header({"SIMPLE  =                    T", "NAXIS   =                    2",
                                       "CTYPE1  = 'RA---TAN'", "CTYPE2  = 'DEC--TAN'", "CDELT1  =        -0.001",
                                       "CDELT2  =         0.001", "CRVAL1  =          10.0", "CRVAL2  =          20.0",
                                       "END"}));
  EXPECT_FALSE(solar.HasWorldCoordinates());
}

// With pixels of 1 by 2 arcsec, a solar radius of 960 arcsec spans 960 pixels along one axis and
// 480 along the other, so no single radius fits; likewise 4 pixels are 4 or 8 arcsec.
TEST(SolarCoordinatesTest, PixelsThatAreNotSquareGiveNoDiskAndNoRasterSize) {
  const SolarCoordinates solar(Header({"SIMPLE  =                    T", "NAXIS   =                    2",
                                       "CTYPE1  = 'HPLN-TAN'", "CTYPE2  = 'HPLT-TAN'", "CUNIT1  = 'arcsec'",
                                       "CUNIT2  = 'arcsec'", "CDELT1  =                  1.0",
                                       "CDELT2  =                  2.0", "RSUN_OBS=                960.0",
                                       "DSUN_OBS=        1.5E11", "END"}));
  // Shows that the missing results below come from the unequal scales and not from unusable
  // coordinates.
  ASSERT_TRUE(solar.HasWorldCoordinates());
  EXPECT_DOUBLE_EQ(solar.Cdelt1Arcsec().value_or(0), 1.0);
  EXPECT_DOUBLE_EQ(solar.Cdelt2Arcsec().value_or(0), 2.0);
  EXPECT_FALSE(solar.Disk().has_value());
  EXPECT_FALSE(solar.RasterArcsec(4).has_value());
}

TEST(FitsHeaderKeysTest, ReadsStringsWithQuotesAndContinuationsAndNumbersAsWritten) {
  const FitsHeaderKeys keys(Header({"OBSERVER= 'O''Brien '           / doubled quote, trailing blanks",
                                    "HISTORY  not a value", "LONGTEXT= 'first part &'", "CONTINUE  'second part'",
                                    "WAVELNTH=               6173.0 / angstrom", "BIG     =         147724815128",
                                    "BLANKSTR= '    '", "WAVELNTH=                  171", "END"}));
  EXPECT_EQ(keys.Text("OBSERVER").value_or(""), "O'Brien");
  // The & and the quotes go, but the blank before the & stays and separates the two parts.
  EXPECT_EQ(keys.Text("LONGTEXT").value_or(""), "first part second part");
  EXPECT_EQ(keys.Text("WAVELNTH").value_or(""), "6173.0") << "the first occurrence, as written";
  EXPECT_EQ(keys.Number("WAVELNTH").value_or(0), 6173.0);
  EXPECT_EQ(keys.Number("BIG").value_or(0), 147724815128.0) << "beyond 32 bits";
  // A string of nothing but blanks counts as no value, just like a missing key.
  EXPECT_FALSE(keys.Text("BLANKSTR").has_value());
  EXPECT_FALSE(keys.Number("OBSERVER").has_value());
  EXPECT_FALSE(keys.Text("MISSING").has_value());
}

}  // namespace

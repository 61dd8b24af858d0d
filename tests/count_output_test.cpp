/*
 * Builds counted images by hand, formats them as CSV, JSON and text, and checks the result column
 * by column or line by line. The CSV is taken apart by a small reader in the file and the JSON by
 * a Python process, so the formatter is not checked with its own code. A CountLayout decides which
 * columns appear, and the CSV header and the rows have to be made with the same one to line up.
 * The last test covers the helpers that write single numbers and strings.
 */
#include "cli/count_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/output_text.h"
#include "tests/support/binary_run.h"
#include "tests/support/temporary_directory.h"

namespace {

using measure::RasterCount;
using measure::SampleSummary;

// Rasters 8 and 4 with 1000 and 3000 boxes on the seed grid.
CountedImage SeedMeasurement() {
  CountedImage image;
  image.name = "sun";
  image.grid = measure::Grid::Seed;
  image.region = {1, 1, 512, 510};
  auto& m = image.measurement;
  // The third member is the summary over origins. It stays empty here because the image stands for
  // a single laying of the grid.
  m.rasters = {{8, 1000, std::nullopt}, {4, 3000, std::nullopt}};
  // One entry for each pair of neighbouring rasters, so one fewer than there are rasters. For
  // these counts it is ln(3000/1000) / ln(8/4) = ln 3 / ln 2, about 1.58496.
  m.pairDimensions = {measure::PairDimension({8, 1000}, {4, 3000})};
  const std::vector<RasterCount> counts = {{8, 1000}, {4, 3000}};
  // A line through two points fits them exactly: the slope equals the pair dimension, R^2 is 1,
  // and no standard error can be given, which the text output shows as "-".
  m.fit = measure::FitLogLog(counts);
  return image;
}

// The figures are taken in the order minimum, mean, standard deviation, maximum, the same as the
// columns n_min, n_mean, n_sd and n_max. Three of them are plain doubles, so swapped arguments
// would compile without complaint.
SampleSummary Summary(std::int64_t count, double minimum, double mean, std::optional<double> sd, double maximum) {
  SampleSummary s;
  s.count = count;
  s.minimum = minimum, s.mean = mean, s.standardDeviation = sd, s.maximum = maximum;
  return s;
}

// Every figure of an image over origins, with --append, each of its own value, so that a column
// showing another's value or standing in another's place is seen.
CountedImage EveryFigureDistinct() {
  CountedImage image;
  // The comma and the quotes force quoting in CSV and escapes in JSON; a plain name would pass
  // even if neither was done.
  image.name = "a,\"b\".fits";
  // Open at the top, which has to come out as an empty CSV field and a JSON null. The last member
  // makes it a window on absolute values, shown as the kind "abs".
  image.window = measure::ValueWindow{-20.5, std::nullopt, true};
  image.counted = CountedPixels::Boundary;
  image.region = {3, 4, 90, 80};
  image.scale = 2;
  image.gridCorner = GridCorner::BottomLeft;
  image.undefined = 7;
  image.resultFile = "./A.DAT";
  image.track = TrackedCentre{{41.5, -12.25}, 3, -2};
  image.hdu = 2;
  image.extname = "CONT";
  ObservationData& o = image.observation;
  o.dateObs = "2014-01-01T00:00:45";
  o.telescope = "SDO/HMI";
  o.instrument = "HMI_SIDE1";
  o.wavelength = "6173.0";
  o.bunit = "Mx/cm^2";
  o.cdelt1 = 0.5;
  o.cdelt2 = 0.625;
  o.hpcX = -120.25;
  o.hpcY = 200.5;
  o.hgsLon = -8.5;
  o.hgsLat = 12.25;
  o.mu = 0.875;
  o.muPlane = 0.8125;
  // Runs parallel to the rasters: 4.0 belongs to raster 8 and 2.0 to raster 4. The megametre list
  // below has no value for the second raster, which tests an empty cell in a raster row.
  o.rasterArcsec = {4.0, 2.0};
  o.rasterMegametres = {2.5, std::nullopt};
  auto& m = image.measurement;
  m.origins = 64;
  m.rasters = {{8, 1000, Summary(64, 1000, 1010.5, 3.25, 1020)}, {4, 3000, Summary(64, 3000, 3011.25, 4.5, 3030)}};
  m.pairDimensions = {0.875};
  // The fit is filled in by hand, not computed, so its figures need not agree with the counts. Its
  // standard errors are left unset, which is what the empty d_se and s columns rely on.
  m.fit.points = 2;
  m.fit.dimension = 1.25;
  m.fit.intercept = 9.5;
  m.fit.rSquared = 0.75;
  // 60 origins, not the 64 of the measurement, so that d_origins can't pass by showing the column
  // origins.
  m.dimensionOverOrigins = Summary(60, 1.5, 1.55, 0.03, 1.6);
  // With the end at 2 the fit covers both rasters, which the output gives as sizes: fit_lo 4 and
  // fit_hi 8.
  m.fitEnd = 2;
  m.dimensionLow = 1.51;
  m.dimensionHigh = 1.59;
  image.varyLow = 1.2;
  image.varyHigh = 1.3;
  image.warnings = {{measure::FitWarningCode::FewPixels, "7 pixels"}, {measure::FitWarningCode::Flat, "equal"}};
  return image;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // std::getline yields no extra empty line after a final newline, so the counts of lines below
  // are counts of real rows. It also splits at a newline inside a quoted field, so names used with
  // it must not contain one.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The fields of a CSV line, quotes undone.
std::vector<std::string> CsvFields(const std::string& line) {
  // Starts with one empty field, and each comma outside quotes opens another, so empty cells
  // survive, a trailing one included: "a,,b," gives four fields.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const char c = line[k];
    // A doubled quote inside a quoted field stands for one quote, and the extra step skips its
    // second half. This has to be tested before the plain quote below, which would toggle twice
    // and lose the character: "a,""b"".fits" must come back as a,"b".fits.
    if (quoted && c == '"' && k + 1 < line.size() && line[k + 1] == '"') fields.back() += '"', ++k;
    else if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) fields.emplace_back();
    else fields.back() += c;
  }
  return fields;
}

// The JSON document's values as "path=value" lines, read back by Python's own parser.
std::map<std::string, std::string> JsonLeaves(const std::string& json) {
  const ScratchFolder folder("korva-json");
  const std::string in = folder.Path() + "/in.json", out = folder.Path() + "/out.txt";
  // The stream is a temporary that is destroyed at the end of this statement, so the file is
  // flushed and closed before Python opens it.
  std::ofstream(in) << json;
  // Prints one line for each scalar, with dictionary keys and list indices joined by dots, as in
  // rasters.1.n=3000. json.dumps writes the value back as JSON, so strings keep their quotes and a
  // missing value reads null. An empty list or object prints nothing.
  const std::string script =
      "import json,sys\n"
      "def walk(p, v):\n"
      "  if isinstance(v, dict):\n"
      "    for k in v: walk(p + [k], v[k])\n"
      "  elif isinstance(v, list):\n"
      "    for i, x in enumerate(v): walk(p + [str(i)], x)\n"
      "  else: print('.'.join(p) + '=' + json.dumps(v))\n"
      "walk([], json.load(open(sys.argv[1])))\n";
  const std::string command = "/usr/bin/python3 -c " + ShellQuoted(script) + " " + in + " > " + out;
  // Python exits with an error on malformed JSON, and the failure then shows the whole document.
  // The check does not end the function, so the caller goes on with whatever leaves were written.
  EXPECT_EQ(std::system(command.c_str()), 0) << json;
  std::map<std::string, std::string> leaves;
  std::ifstream lines(out);
  // Splits at the first equals sign: a value may contain more of them, a key may not.
  for (std::string line; std::getline(lines, line);) leaves[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
  return leaves;
}

TEST(CountOutputTest, CsvHeaderRowsAndJsonKeysHoldTheSameColumnsInTheSamePlaces) {
  struct Column {
    int line;
    const char* name;       // in the CSV header
    const char* jsonPath;   // of raster 1 (the second) in the JSON object
    const char* csv;        // on the CSV row of raster 1
    // Written as json.dumps prints it: strings with their quotes, and null where the CSV cell is
    // empty.
    const char* json;
  };
  // The order of these rows is the order of the CSV columns, since header and cells are compared
  // by index; a new column needs its row at the matching place. Cells of a raster hold the values
  // of raster 4: ln_r is ln 4 and ln_n is ln 3000. For warnings the CSV joins the codes with a
  // semicolon, while JSON has a list, of which the path picks the second.
  const Column expected[] = {
      {__LINE__, "image", "image", "a,\"b\".fits", "\"a,\\\"b\\\".fits\""},
      {__LINE__, "grid", "grid", "cover", "\"cover\""},
      {__LINE__, "scale", "scale", "2", "2"},
      {__LINE__, "window_kind", "window_kind", "abs", "\"abs\""},
      {__LINE__, "window_lo", "window_lo", "-20.5", "-20.5"},
      {__LINE__, "window_hi", "window_hi", "", "null"},
      {__LINE__, "measure", "measure", "boundary", "\"boundary\""},
      {__LINE__, "x1", "x1", "3", "3"},
      {__LINE__, "y1", "y1", "4", "4"},
      {__LINE__, "x2", "x2", "90", "90"},
      {__LINE__, "y2", "y2", "80", "80"},
      {__LINE__, "n_undefined", "n_undefined", "7", "7"},
      {__LINE__, "date_obs", "date_obs", "2014-01-01T00:00:45", "\"2014-01-01T00:00:45\""},
      {__LINE__, "telescope", "telescope", "SDO/HMI", "\"SDO/HMI\""},
      {__LINE__, "instrument", "instrument", "HMI_SIDE1", "\"HMI_SIDE1\""},
      {__LINE__, "wavelength", "wavelength", "6173.0", "\"6173.0\""},
      {__LINE__, "bunit", "bunit", "Mx/cm^2", "\"Mx/cm^2\""},
      {__LINE__, "cdelt1", "cdelt1", "0.5", "0.5"},
      {__LINE__, "cdelt2", "cdelt2", "0.625", "0.625"},
      {__LINE__, "hpc_x", "hpc_x", "-120.25", "-120.25"},
      {__LINE__, "hpc_y", "hpc_y", "200.5", "200.5"},
      {__LINE__, "hgs_lon", "hgs_lon", "-8.5", "-8.5"},
      {__LINE__, "hgs_lat", "hgs_lat", "12.25", "12.25"},
      {__LINE__, "mu", "mu", "0.875", "0.875"},
      {__LINE__, "origins", "origins", "64", "64"},
      {__LINE__, "result_file", "result_file", "./A.DAT", "\"./A.DAT\""},
      {__LINE__, "raster", "rasters.1.raster", "4", "4"},
      {__LINE__, "r_arcsec", "rasters.1.r_arcsec", "2", "2"},
      {__LINE__, "r_mm", "rasters.1.r_mm", "", "null"},
      {__LINE__, "ln_r", "rasters.1.ln_r", "1.3862943611198906", "1.3862943611198906"},
      {__LINE__, "n", "rasters.1.n", "3000", "3000"},
      {__LINE__, "ln_n", "rasters.1.ln_n", "8.006367567650246", "8.006367567650246"},
      {__LINE__, "n_min", "rasters.1.n_min", "3000", "3000"},
      {__LINE__, "n_mean", "rasters.1.n_mean", "3011.25", "3011.25"},
      {__LINE__, "n_sd", "rasters.1.n_sd", "4.5", "4.5"},
      {__LINE__, "n_max", "rasters.1.n_max", "3030", "3030"},
      {__LINE__, "d_pair", "rasters.1.d_pair", "0.875", "0.875"},
      {__LINE__, "fit_points", "fit.points", "2", "2"},
      {__LINE__, "d", "fit.d", "1.25", "1.25"},
      {__LINE__, "d_se", "fit.d_se", "", "null"},
      {__LINE__, "r2", "fit.r2", "0.75", "0.75"},
      {__LINE__, "s", "fit.s", "", "null"},
      {__LINE__, "intercept", "fit.intercept", "9.5", "9.5"},
      {__LINE__, "d_origins", "d_over_origins.origins", "60", "60"},
      {__LINE__, "d_mean", "d_over_origins.d_mean", "1.55", "1.55"},
      {__LINE__, "d_sd", "d_over_origins.d_sd", "0.03", "0.03"},
      {__LINE__, "d_min", "d_over_origins.d_min", "1.5", "1.5"},
      {__LINE__, "d_max", "d_over_origins.d_max", "1.6", "1.6"},
      {__LINE__, "version", "version", KORVA_TEST_VERSION, "\"" KORVA_TEST_VERSION "\""},
      {__LINE__, "grid_corner", "grid_corner", "bottom-left", "\"bottom-left\""},
      {__LINE__, "track_lon", "track_lon", "41.5", "41.5"},
      {__LINE__, "track_lat", "track_lat", "-12.25", "-12.25"},
      {__LINE__, "track_dx", "track_dx", "3", "3"},
      {__LINE__, "track_dy", "track_dy", "-2", "-2"},
      {__LINE__, "mu_plane", "mu_plane", "0.8125", "0.8125"},
      {__LINE__, "warnings", "warnings.1", "few_pixels;flat", "\"flat\""},
      {__LINE__, "fit_lo", "fit.fit_lo", "4", "4"},
      {__LINE__, "fit_hi", "fit.fit_hi", "8", "8"},
      {__LINE__, "d_ci_lo", "d_over_origins.d_ci_lo", "1.51", "1.51"},
      {__LINE__, "d_ci_hi", "d_over_origins.d_ci_hi", "1.59", "1.59"},
      {__LINE__, "d_vary_min", "fit.d_vary_min", "1.2", "1.2"},
      {__LINE__, "d_vary_max", "fit.d_vary_max", "1.3", "1.3"},
      {__LINE__, "hdu", "hdu", "2", "2"},
      {__LINE__, "extname", "extname", "CONT", "\"CONT\""},
  };
  // The members are set by position. With these switched on, the table gains the columns of
  // origins, of --append and of the varied bounds; {false, false} in the next test has none of
  // them.
  const CountLayout layout{true, true, false, MeasureKind::Occupancy, true};
  const CountedImage image = EveryFigureDistinct();
  const std::vector<std::string> header = CsvFields(Lines(CsvHeader(layout)).at(0));
  const std::vector<std::string> rows = Lines(FormatCountedImage(image, OutputFormat::Csv, layout));
  // One row for each raster, largest first, so rows[1] is raster 4. Both rows repeat the columns
  // of the image.
  ASSERT_EQ(rows.size(), 2u);
  const std::vector<std::string> row = CsvFields(rows[1]);
  const std::map<std::string, std::string> json = JsonLeaves(FormatCountedImage(image, OutputFormat::Json, layout));
  // Asserted, because the loop indexes header and row by the position in the table and would run
  // past their ends if either was shorter.
  ASSERT_EQ(header.size(), std::size(expected));
  ASSERT_EQ(row.size(), std::size(expected));
  for (std::size_t k = 0; k < std::size(expected); ++k) {
    const Column& c = expected[k];
    SCOPED_TRACE(c.line);
    EXPECT_EQ(header[k], c.name);
    EXPECT_EQ(row[k], c.csv);
    const auto value = json.find(c.jsonPath);
    ASSERT_NE(value, json.end()) << c.jsonPath;
    EXPECT_EQ(value->second, c.json);
  }
  // Each raster's object holds the raster columns and nothing else, and the image nothing else.
  std::size_t perRaster = 0, others = 0;
  // rfind with position 0 can match only at the very start, so this asks whether the path begins
  // with "rasters.".
  for (const auto& [path, value] : json) (path.rfind("rasters.", 0) == 0 ? perRaster : others) += 1;
  // Eleven keys for each of the two rasters: raster, r_arcsec, r_mm, ln_r, n, ln_n, the four
  // figures over origins, and d_pair. A new raster column changes this number and the one below.
  EXPECT_EQ(perRaster, 2u * 11);
  EXPECT_EQ(json.at("warnings.0"), "\"few_pixels\"");
  // The table has 64 columns, of which 11 belong to rasters. The remaining 53 give 54 leaves,
  // because the single warnings column is two entries in JSON.
  EXPECT_EQ(others, std::size(expected) - 11 + 1) << "each warning a leaf of its own";
}

TEST(CountOutputTest, TheLayoutLeavesOutTheColumnsOfOriginsAndAppend) {
  const std::string plain = CsvHeader({false, false});
  EXPECT_EQ(plain,
            "image,grid,scale,window_kind,window_lo,window_hi,measure,x1,y1,x2,y2,n_undefined,date_obs,telescope,"
            "instrument,wavelength,bunit,cdelt1,cdelt2,hpc_x,hpc_y,hgs_lon,hgs_lat,mu,raster,r_arcsec,r_mm,ln_r,n,ln_n,"
            "d_pair,fit_points,d,d_se,r2,s,intercept,version,grid_corner,track_lon,track_lat,track_dx,track_dy,mu_plane,warnings,fit_lo,fit_hi,"
            "hdu,extname\n");
  const CountedImage seed = SeedMeasurement();
  // The seed image has no observation data, so many cells are blank. Rows must still have as many
  // fields as the header, or later values would slide under the wrong names.
  for (const std::string& row : Lines(FormatCountedImage(seed, OutputFormat::Csv, {false, false})))
    EXPECT_EQ(CsvFields(row).size(), CsvFields(plain).size()) << row;
  const std::map<std::string, std::string> json = JsonLeaves(FormatCountedImage(seed, OutputFormat::Json, {false, false}));
  EXPECT_EQ(json.count("origins") + json.count("result_file") + json.count("d_over_origins.d_mean"), 0u);
  EXPECT_EQ(json.at("grid"), "\"seed\"");
  EXPECT_EQ(json.at("rasters.0.d_pair"), "null") << "the first raster has no pair";
  // A pair dimension is shown with the smaller raster of its pair, here ln 3 / ln 2 in full
  // precision.
  EXPECT_EQ(json.at("rasters.1.d_pair"), "1.5849625007211563");
}

TEST(CountOutputTest, WithFeaturesTheCsvHasARowAFeatureAndOneForThePopulation) {
  CountedImage image = SeedMeasurement();
  FeatureSurvey survey;
  // The figures grow with the number, so the two features can be told apart: x1 is 10 and 20, the
  // area 100 and 200.
  for (const std::int64_t number : {1, 2}) {
    FeatureRecord feature;
    feature.number = number;
    feature.x1 = static_cast<int>(10 * number);
    feature.areaPx = 100 * number;
    feature.inner = std::vector<std::int64_t>{3, 4};
    survey.features.push_back(feature);
  }
  survey.population.features = 2;
  survey.population.dPa = 1.25;
  image.features = survey;
  const CountLayout layout{false, false, true};
  const std::vector<std::string> header = CsvFields(Lines(CsvHeader(layout)).at(0));
  const std::vector<std::string> rows = Lines(FormatCountedImage(image, OutputFormat::Csv, layout));
  // Two features and one population make three rows; the image's two rasters add none.
  ASSERT_EQ(rows.size(), 3u) << "no raster rows";
  std::map<std::string, std::size_t> at;
  // Maps a column's name to its index, so the checks below don't depend on exact positions.
  // emplace reports false for a name already there, which would make lookups ambiguous. A lookup
  // with [] of a name not in the header would give 0, the first column, so new names should be
  // asserted to exist first.
  for (std::size_t k = 0; k < header.size(); ++k) EXPECT_TRUE(at.emplace(header[k], k).second) << header[k] << " twice";
  EXPECT_EQ(at.count("raster") + at.count("d_pair") + at.count("fit_points"), 0u);
  ASSERT_EQ(at.count("feature_x1") + at.count("n_features") + at.count("inner"), 3u);
  // Every image column comes first, those at the end of the table too.
  EXPECT_LT(at["grid_corner"], at["feature"]);
  EXPECT_LT(at["warnings"], at["feature"]);
  // Feature columns come before population columns; with the checks above, the order is image,
  // feature, population.
  EXPECT_LT(at["feature_warnings"], at["n_features"]);
  EXPECT_LT(at["inner_area_msh"], at["n_features"]);
  const std::vector<std::string> second = CsvFields(rows[1]), population = CsvFields(rows[2]);
  ASSERT_EQ(second.size(), header.size());
  ASSERT_EQ(population.size(), header.size());
  EXPECT_EQ(second[at["feature"]], "2");
  EXPECT_EQ(second[at["feature_x1"]], "20");
  // The region and the feature both have an x1. In the flat CSV the feature's needs a prefix,
  // while in JSON it sits in its own object and is plain x1.
  EXPECT_EQ(second[at["x1"]], "1") << "the region's corner";
  EXPECT_EQ(second[at["inner"]], "3 4");
  // A feature row leaves the population's columns blank, and the population row leaves the
  // feature's blank. Both repeat the image's columns, so a row can be read on its own.
  EXPECT_EQ(second[at["n_features"]], "");
  EXPECT_EQ(population[at["feature"]], "");
  EXPECT_EQ(population[at["area_px"]], "");
  EXPECT_EQ(population[at["n_features"]], "2");
  EXPECT_EQ(population[at["d_pa"]], "1.25");
  EXPECT_EQ(population[at["image"]], "sun");
  const std::map<std::string, std::string> json = JsonLeaves(FormatCountedImage(image, OutputFormat::Json, layout));
  EXPECT_EQ(json.at("features.1.x1"), "20");
  EXPECT_EQ(json.at("features.0.area_px"), "100");
  EXPECT_EQ(json.at("population.d_pa"), "1.25");
  EXPECT_EQ(json.at("rasters.1.n"), "3000") << "json keeps the rasters";
}

TEST(CountOutputTest, TextTableShowsCountsPairDimensionAndFit) {
  const std::vector<std::string> lines = Lines(FormatCountedImage(SeedMeasurement(), OutputFormat::Text, {}));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "sun: window 0..255, region 1,1-512,510, seed grid");
  // ln 8 and ln 1000 end this row: the largest raster has no larger neighbour, so the pair
  // dimension is left off.
  EXPECT_EQ(lines[2], "       8      1000   2.07944   6.90776");
  EXPECT_EQ(lines[3], "       4      3000   1.38629   8.00637   1.58496");
  EXPECT_EQ(lines[4], "  fit of 2 rasters: D = 1.58496, SE -, R^2 1.00000, s -");

  const std::vector<std::string> full =
      Lines(FormatCountedImage(EveryFigureDistinct(), OutputFormat::Text, {true, true, false, MeasureKind::Occupancy, true}));
  ASSERT_EQ(full.size(), 12u);
  // An open upper bound leaves nothing after the dots, and bars around "values" mark a window on
  // absolute values. The optional parts of the heading are filled here, unlike in the plain seed
  // image above.
  EXPECT_EQ(full[0],
            "a,\"b\".fits: |values| -20.5.. boundary, region 3,4-90,80, covering grid from the bottom-left, 64 origins, "
            "scale 2, 7 undefined "
            "pixels");
  EXPECT_EQ(full[1], "  2014-01-01T00:00:45, centre -120.25,200.50 arcsec, Stonyhurst -8.50,12.25 degrees, mu 0.8750");
  EXPECT_EQ(full[4], "       4      3000     3011.25        4.50      3030   1.38629    8.00637   0.87500");
  EXPECT_EQ(full[6], "  D over 60 origins: mean 1.55000, sd 0.03000, min 1.50000, max 1.60000");
  EXPECT_EQ(full[7], "  records appended to ./A.DAT");
  EXPECT_EQ(full[8], "  D over origins, 2.5 to 97.5 percentile: 1.51000 .. 1.59000");
  EXPECT_EQ(full[9], "  D with the window's bounds moved: 1.20000 .. 1.30000");
  EXPECT_EQ(full[10], "  warning: few_pixels (7 pixels)");
  EXPECT_EQ(full[11], "  warning: flat (equal)");
}

TEST(OutputTextTest, NumbersRoundTripAndTextsAreQuoted) {
  struct Case {
    int line;
    double value;
    const char* text;
  };
  // A number gets enough digits to read back as the same double, and no more: 0.1 stays short
  // while ln 8 needs 17 digits. The sign of a negative zero is kept. Infinity and NaN become empty
  // text, which leaves a blank CSV cell.
  const Case cases[] = {
      {__LINE__, 0.1, "0.1"},
      {__LINE__, 1000, "1000"},
      {__LINE__, std::log(8.0), "2.0794415416798357"},
      {__LINE__, -0.0, "-0"},
      {__LINE__, 1e-300, "1e-300"},
      {__LINE__, HUGE_VAL, ""},
      {__LINE__, NAN, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(RoundTripText(c.value), c.text);
  }
  EXPECT_EQ(JsonNumber(std::nullopt), "null");
  // JSON has no way to write NaN, so it becomes null, just like a missing value.
  EXPECT_EQ(JsonNumber(NAN), "null");
  EXPECT_EQ(CsvField("plain name.fits"), "plain name.fits");
  EXPECT_EQ(CsvField("line\nbreak"), "\"line\nbreak\"");
  EXPECT_EQ(JsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\u000a\\u0001\"");
  // The bytes EF BF BD are U+FFFD, the replacement character, in UTF-8. A \x escape in C++
  // swallows all the hex digits after it; the n that follows BD is not one, but a letter from a to
  // f there would change the byte.
  EXPECT_EQ(JsonString("sl\xC3\xBDn\xFF"), "\"sl\xC3\xBDn\xEF\xBF\xBD\"") << "UTF-8 kept, a stray byte replaced";
}

}  // namespace

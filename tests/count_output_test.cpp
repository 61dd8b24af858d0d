#include "cli/count_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/output_text.h"

namespace {

using measure::RasterCount;
using measure::SampleSummary;

// Rasters 8 and 4 with 1000 and 3000 boxes on the seed grid.
CountedImage SeedMeasurement() {
  CountedImage image;
  image.name = "sun";
  image.x2 = 512;
  image.y2 = 510;
  auto& m = image.measurement;
  m.rasters = {{8, 1000, std::nullopt}, {4, 3000, std::nullopt}};
  m.pairDimensions = {measure::PairDimension({8, 1000}, {4, 3000})};
  const std::vector<RasterCount> counts = {{8, 1000}, {4, 3000}};
  m.fit = measure::FitLogLog(counts);
  return image;
}

// Rasters 16 and 7 over one origin: no sample deviations; 7 found nothing.
CountedImage OneOriginMeasurement() {
  CountedImage image;
  image.name = "a,\"b\".fits";
  image.windowLow = 20;
  image.windowHigh = 150;
  image.x1 = 3, image.y1 = 4, image.x2 = 90, image.y2 = 80;
  auto& m = image.measurement;
  measure::SummaryAccumulator at16, at7;
  at16.Add(5);
  at7.Add(0);
  m.rasters = {{16, 5, at16.Result()}, {7, 0, at7.Result()}};
  m.pairDimensions = {std::nullopt};
  const std::vector<RasterCount> counts = {{16, 5}, {7, 0}};
  m.fit = measure::FitLogLog(counts);
  m.origins = 1;
  return image;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
    fields.push_back(line.substr(start, comma - start));
  fields.push_back(line.substr(start));
  return fields;
}

// The field reads back as exactly the value.
void ExpectRoundTrip(const std::string& field, const std::optional<double>& value, const char* what) {
  ASSERT_TRUE(value) << what;
  EXPECT_EQ(std::strtod(field.c_str(), nullptr), *value) << what << ": " << field;
}

TEST(CountOutputTest, CsvRowPerRasterWithTheFitRepeatedInFullPrecision) {
  const CountedImage image = SeedMeasurement();
  EXPECT_EQ(CsvHeader(false), "image,window_lo,window_hi,x1,y1,x2,y2,raster,ln_r,n,ln_n,d,d_se,r2,s\n");
  const std::vector<std::string> rows = Lines(FormatCountedImage(image, OutputFormat::Csv));
  ASSERT_EQ(rows.size(), 2u);
  const std::vector<std::string> first = Fields(rows[0]), second = Fields(rows[1]);
  ASSERT_EQ(first.size(), 15u);
  EXPECT_EQ(rows[0].rfind("sun,0,255,1,1,512,510,8,2.0794415416798357,1000,6.907755278982137,", 0), 0u) << rows[0];
  EXPECT_EQ(rows[1].rfind("sun,0,255,1,1,512,510,4,1.3862943611198906,3000,8.006367567650246,", 0), 0u) << rows[1];
  ExpectRoundTrip(first[11], image.measurement.fit.dimension, "d");
  EXPECT_EQ(first[12], "") << "no standard error from two rasters";
  ExpectRoundTrip(first[13], image.measurement.fit.rSquared, "r2");
  EXPECT_EQ(first[14], "") << "no s from two rasters";
  EXPECT_EQ(std::vector<std::string>(first.begin() + 11, first.end()),
            std::vector<std::string>(second.begin() + 11, second.end()))
      << "the fit is repeated on each row";
}

TEST(CountOutputTest, CsvWithOriginsHasTheirColumnsAndLeavesUndefinedFiguresEmpty) {
  EXPECT_EQ(CsvHeader(true),
            "image,window_lo,window_hi,x1,y1,x2,y2,raster,ln_r,n,ln_n,n_min,n_mean,n_sd,n_max,origins,d,d_se,r2,s,"
            "d_mean,d_sd,d_min,d_max\n");
  const std::vector<std::string> rows = Lines(FormatCountedImage(OneOriginMeasurement(), OutputFormat::Csv));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], "\"a,\"\"b\"\".fits\",20,150,3,4,90,80,16,2.772588722239781,5,1.6094379124341003,5,5,,5,1,,,,,,,,");
  EXPECT_EQ(rows[1], "\"a,\"\"b\"\".fits\",20,150,3,4,90,80,7,1.9459101490553132,0,,0,0,,0,1,,,,,,,,")
      << "ln 0 is empty; one raster with boxes gives no fit; one origin gives no deviation";
}

TEST(CountOutputTest, JsonNestsTheRastersAndWritesNullWhereUndefined) {
  const std::string seed = FormatCountedImage(SeedMeasurement(), OutputFormat::Json);
  EXPECT_NE(seed.find("\"origins\": \"seed\""), std::string::npos) << seed;
  EXPECT_NE(seed.find("{\"raster\": 8, \"ln_r\": 2.0794415416798357, \"n\": 1000, \"ln_n\": 6.907755278982137, "
                      "\"d_pair\": null}"),
            std::string::npos)
      << seed;
  EXPECT_NE(seed.find("\"d_pair\": 1.5849625007211563}"), std::string::npos) << seed;
  EXPECT_NE(seed.find("\"d_se\": null"), std::string::npos) << seed;
  EXPECT_EQ(seed.find("d_over_origins"), std::string::npos) << seed;

  const std::string origins = FormatCountedImage(OneOriginMeasurement(), OutputFormat::Json);
  EXPECT_EQ(origins.rfind("{\"image\": \"a,\\\"b\\\".fits\", ", 0), 0u) << origins;
  EXPECT_NE(origins.find("\"n_min\": 5, \"n_mean\": 5, \"n_sd\": null, \"n_max\": 5"), std::string::npos) << origins;
  EXPECT_NE(origins.find("\"ln_n\": null"), std::string::npos) << origins;
  EXPECT_NE(origins.find("\"d_over_origins\": {\"origins\": 0, \"d_min\": null"), std::string::npos) << origins;
}

TEST(CountOutputTest, TextTableShowsCountsPairDimensionAndFit) {
  const std::vector<std::string> lines = Lines(FormatCountedImage(SeedMeasurement(), OutputFormat::Text));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "sun: window 0..255, region 1,1-512,510, seed grid");
  EXPECT_EQ(lines[2], "       8      1000   2.07944   6.90776");
  EXPECT_EQ(lines[3], "       4      3000   1.38629   8.00637   1.58496");
  EXPECT_EQ(lines[4], "  fit of 2 rasters: D = 1.58496, SE -, R^2 1.00000, s -");
}

TEST(OutputTextTest, NumbersRoundTripAndTextsAreQuoted) {
  struct Case {
    int line;
    double value;
    const char* text;
  };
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
  EXPECT_EQ(JsonNumber(NAN), "null");
  EXPECT_EQ(CsvField("plain name.fits"), "plain name.fits");
  EXPECT_EQ(CsvField("line\nbreak"), "\"line\nbreak\"");
  EXPECT_EQ(JsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\u000a\\u0001\"");
  EXPECT_EQ(JsonString("sl\xC3\xBDn\xFF"), "\"sl\xC3\xBDn\xEF\xBF\xBD\"") << "UTF-8 kept, a stray byte replaced";
}

}  // namespace

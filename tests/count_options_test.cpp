/*
 * Feeds lists of command line arguments to the parser and compares what comes back: the outcome,
 * the options filled in, or the exact error text. All the tests call the parser through Read, so
 * they share one default number of jobs. Tests that expect a run check the outcome first and stop
 * there with the parser's message if it differs, since the options are what they look at next.
 * Larger sets of inputs stand in tables that a loop walks, one parse for each row, so a new case
 * is usually just a new row.
 */
#include "cli/count_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Handed to the parser as the number of jobs to use when --jobs is absent. It differs from the 3
// that one test passes with --jobs, so a default and a given value can't be mistaken for each
// other.
constexpr int kDefaultJobs = 6;

// The list starts with the first real argument and holds no program name: {"sun"} yields the
// single image sun, and an empty list yields "no IMAGE given".
CountCommandLine Read(const std::vector<std::string>& arguments) { return ReadCountCommandLine(arguments, kDefaultJobs); }

TEST(CountOptionsTest, DefaultsAreTheWindowProgramsStartValuesOnTheCoveringGrid) {
  const CountCommandLine line = Read({"sun"});
  // ASSERT leaves the test at once, and the streamed error shows why the parser refused. With
  // EXPECT the checks below would go on to compare options from a failed parse.
  ASSERT_EQ(line.outcome, ParseOutcome::Run) << line.error;
  const CountOptions& options = line.options;
  const CountRequest& o = options.request;
  EXPECT_EQ(o.images, std::vector<std::string>{"sun"});
  // The size is asserted before windows[0] is touched, because indexing an empty vector is
  // undefined behaviour.
  ASSERT_EQ(o.windows.size(), 1u);
  // A window is a variant of several kinds. std::get_if gives null when another kind is held, so
  // the null check has to come before the bounds are read.
  const auto* grey = std::get_if<measure::BrightnessWindow>(&o.windows[0]);
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->low, 0);
  EXPECT_EQ(grey->high, 255);
  EXPECT_FALSE(o.region);
  EXPECT_EQ(o.plan.rasters, (std::vector<int>{8, 4}));
  EXPECT_EQ(o.plan.grid, measure::Grid::Cover) << "a measurement counts every pixel of the region";
  // Compared with a default-constructed plan, whose kind is Single, as the rows without a count in
  // the grid test below show.
  EXPECT_EQ(o.plan.origins, measure::OriginPlan{});
  EXPECT_EQ(options.format, OutputFormat::Text);
  EXPECT_TRUE(options.header);
  EXPECT_FALSE(o.append);
  EXPECT_EQ(options.jobs, kDefaultJobs);
  EXPECT_TRUE(options.plotFile.empty());
  EXPECT_EQ(o.mapping.kind, GreyMapping::Kind::MinMax);
}

TEST(CountOptionsTest, EveryOptionInBothSpellings) {
  // Values come both as "--name value" and as "--name=value", with images before and after the
  // options. The value -1.5,2e3 starts with a minus sign but is still taken by --levels, because
  // an option that needs a value consumes the next argument. The bare -- ends the options, which
  // makes --c an image.
  const CountCommandLine line =
      Read({"a.fits", "--window", "20,150", "--region=3,4,100,90", "--rasters", "16,64,32", "--origins=all",
            "--format", "csv", "--no-header", "--append", "--jobs=3", "--levels", "-1.5,2e3", "b", "--", "--c"});
  ASSERT_EQ(line.outcome, ParseOutcome::Run) << line.error;
  const CountOptions& options = line.options;
  const CountRequest& o = options.request;
  EXPECT_EQ(o.images, (std::vector<std::string>{"a.fits", "b", "--c"})) << "after -- every argument is an image";
  ASSERT_EQ(o.windows.size(), 1u);
  const auto* grey = std::get_if<measure::BrightnessWindow>(&o.windows[0]);
  ASSERT_NE(grey, nullptr);
  EXPECT_EQ(grey->low, 20);
  EXPECT_EQ(grey->high, 150);
  ASSERT_TRUE(o.region);
  EXPECT_EQ((std::vector<int>{o.region->x1, o.region->y1, o.region->x2, o.region->y2}), (std::vector<int>{3, 4, 100, 90}));
  // The list is given as 16,64,32, in neither rising nor falling order, so only a real sort yields
  // 64, 32, 16.
  EXPECT_EQ(o.plan.rasters, (std::vector<int>{64, 32, 16})) << "largest first";
  // The comparison takes in the count as well as the kind: for All the count has to be 0, while a
  // Spread plan carries the number given.
  EXPECT_EQ(o.plan.origins, (measure::OriginPlan{measure::OriginPlan::Kind::All, 0}));
  EXPECT_EQ(options.format, OutputFormat::Csv);
  EXPECT_FALSE(options.header);
  EXPECT_TRUE(o.append);
  EXPECT_EQ(options.jobs, 3);
  EXPECT_EQ(o.mapping.kind, GreyMapping::Kind::Levels);
  EXPECT_EQ(o.mapping.low, -1.5);
  // The bounds of --levels accept exponents, so 2e3 arrives as 2000. Both bounds are exactly
  // representable as doubles, which is why plain equality works here.
  EXPECT_EQ(o.mapping.high, 2000);
}

TEST(CountOptionsTest, RasterRangesOriginCountsAndStretch) {
  // Each row stores its own __LINE__. SCOPED_TRACE prints it with a failure, which leads straight
  // to the row although the check itself sits in the shared loop.
  struct Case {
    int line;
    std::vector<std::string> arguments;
    std::vector<int> rasters;
  };
  // A..B stands for the powers of two from A to B, both ends included: 2..64 gives six rasters and
  // 8..8 just one. 1 counts as a power of two. A comma list or a single number is not bound to
  // powers of two, as 27,9,3,1 and 300 show. 32768 is the largest raster accepted; 40000 is
  // refused in the table of mistakes.
  const Case cases[] = {
      {__LINE__, {"x", "--rasters", "2..64"}, {64, 32, 16, 8, 4, 2}},
      {__LINE__, {"x", "--rasters", "8..8"}, {8}},
      {__LINE__, {"x", "--rasters", "1..4"}, {4, 2, 1}},
      {__LINE__, {"x", "--rasters", "27,9,3,1"}, {27, 9, 3, 1}},
      {__LINE__, {"x", "--rasters", "300"}, {300}},
      {__LINE__, {"x", "--rasters", "32768"}, {32768}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const CountCommandLine line = Read(c.arguments);
    ASSERT_EQ(line.outcome, ParseOutcome::Run) << line.error;
    EXPECT_EQ(line.options.request.plan.rasters, c.rasters);
  }
  // A plain number after --origins selects Spread and is kept as its count. --stretch stores its
  // percentiles in the same low and high that --levels uses for its bounds, so the kind has to be
  // read before the two numbers mean anything.
  const CountCommandLine spread = Read({"x", "--origins", "100", "--stretch", "1,99.5", "--plot", "f.png"});
  ASSERT_EQ(spread.outcome, ParseOutcome::Run) << spread.error;
  EXPECT_EQ(spread.options.request.plan.origins, (measure::OriginPlan{measure::OriginPlan::Kind::Spread, 100}));
  EXPECT_EQ(spread.options.request.mapping.kind, GreyMapping::Kind::Stretch);
  EXPECT_EQ(spread.options.request.mapping.low, 1);
  EXPECT_EQ(spread.options.request.mapping.high, 99.5);
  EXPECT_EQ(spread.options.plotFile, "f.png");
}

TEST(CountOptionsTest, TheGridAndItsOldSpelling) {
  struct Case {
    int line;
    std::vector<std::string> arguments;
    measure::Grid grid;
    measure::OriginPlan::Kind origins;
  };
  using Kind = measure::OriginPlan::Kind;
  // "--origins seed" sets the grid, not a kind of origins, so the kind stays Single. In the fourth
  // row the later --grid cover overrides the seed grid chosen before it. A number of origins goes
  // with the covering grid; the seed grid with several origins is an error, listed among the
  // mistakes below.
  const Case cases[] = {
      {__LINE__, {"x", "--grid", "seed"}, measure::Grid::Seed, Kind::Single},
      {__LINE__, {"x", "--grid=cover"}, measure::Grid::Cover, Kind::Single},
      {__LINE__, {"x", "--origins", "seed"}, measure::Grid::Seed, Kind::Single},
      {__LINE__, {"x", "--origins", "seed", "--grid", "cover"}, measure::Grid::Cover, Kind::Single},
      {__LINE__, {"x", "--grid", "cover", "--origins", "7"}, measure::Grid::Cover, Kind::Spread},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const CountCommandLine line = Read(c.arguments);
    ASSERT_EQ(line.outcome, ParseOutcome::Run) << line.error;
    EXPECT_EQ(line.options.request.plan.grid, c.grid);
    EXPECT_EQ(line.options.request.plan.origins.kind, c.origins);
  }
}

// A window as text, to compare a list of them at once.
std::string Described(const CountWindow& window) {
  // A missing bound reads "open". std::to_string writes six decimals, so 0.65 becomes 0.650000,
  // and expected texts have to be spelled that way.
  const auto bound = [](const std::optional<double>& b) { return b ? std::to_string(*b) : std::string("open"); };
  std::string text = WindowKindName(window) + " " + bound(WindowLow(window)) + " " + bound(WindowHigh(window));
  // Only relative windows carry a minimum mu, so only their text gets this suffix; the other kinds
  // end after the upper bound.
  if (const auto* r = std::get_if<measure::RelativeWindow>(&window)) text += " mu>=" + std::to_string(r->minimumMu);
  return text;
}

TEST(CountOptionsTest, WindowsComeInTheOrderGivenWithTheSettingsThatApplyToTheirKind) {
  // --abs, --min-mu and --disk stand after the windows they affect, so the parser can't settle a
  // window when it meets it. --abs turns both --values windows into abs ones, --min-mu 0.2 reaches
  // both relative windows, and the grey window stays as it was. An empty side leaves that bound
  // open: "50," has no upper bound and ",-0.5" no lower one.
  const CountCommandLine line =
      Read({"x", "--relative", "0,0.65", "--values", "50,", "--window", "0,60", "--values", ",-0.5", "--relative",
            "0.65,0.9", "--abs", "--min-mu", "0.2", "--disk", "512.5,500,480", "--measure", "boundary",
            "--region-arcsec", "-100.5,20,-50,80.25", "--max-angle", "60"});
  ASSERT_EQ(line.outcome, ParseOutcome::Run) << line.error;
  const CountOptions& options = line.options;
  const CountRequest& o = options.request;
  std::vector<std::string> windows;
  for (const CountWindow& w : o.windows) windows.push_back(Described(w));
  // The kinds are mixed on purpose: grouping windows by kind would change this order, and with it
  // the order of the results.
  EXPECT_EQ(windows, (std::vector<std::string>{"relative 0.000000 0.650000 mu>=0.200000", "abs 50.000000 open",
                                               "grey 0.000000 60.000000", "abs open -0.500000",
                                               "relative 0.650000 0.900000 mu>=0.200000"}));
  EXPECT_EQ(o.counted, CountedPixels::Boundary);
  ASSERT_TRUE(o.disk);
  EXPECT_EQ((std::vector<double>{o.disk->x, o.disk->y, o.disk->radius}), (std::vector<double>{512.5, 500, 480}));
  ASSERT_TRUE(o.arcsecRegion);
  EXPECT_EQ((std::vector<double>{o.arcsecRegion->corner1.x, o.arcsecRegion->corner1.y, o.arcsecRegion->corner2.x,
                                 o.arcsecRegion->corner2.y}),
            (std::vector<double>{-100.5, 20, -50, 80.25}));
  EXPECT_EQ(o.maxAngle, 60.0);

  // The same kinds of window without the extra options: the relative one falls back to a minimum
  // mu of 0.1, and without --abs the window on values keeps the kind "values".
  const CountCommandLine plain = Read({"x", "--relative", ",0.65", "--values", "1,2"});
  ASSERT_EQ(plain.outcome, ParseOutcome::Run) << plain.error;
  EXPECT_EQ(Described(plain.options.request.windows[0]), "relative open 0.650000 mu>=0.100000") << "the default minimum mu";
  EXPECT_EQ(Described(plain.options.request.windows[1]), "values 1.000000 2.000000");
  EXPECT_EQ(plain.options.request.counted, CountedPixels::Area);
}

// auto: and the list of the rasters 1..count.
std::string ManyRasters(int count) {
  // ManyRasters(3) gives "auto:1,2,3". The first raster is written before the loop so that no
  // comma leads the list; a count below 2 therefore still gives "auto:1".
  std::string list = "auto:1";
  for (int raster = 2; raster <= count; ++raster) list += "," + std::to_string(raster);
  return list;
}

TEST(CountOptionsTest, TheFitRangeBoxesOriginsAndVaryAreRead) {
  struct Case {
    int line;
    std::vector<std::string> arguments;
    std::vector<int> rasters;
    bool chosen;
  };
  // A bare auto leaves the list of rasters empty and only sets chooseFitRange, while auto: with a
  // list or a range fills both. In the last row the later --rasters replaces the earlier one
  // completely, so the flag has to be cleared again along with the list.
  const Case cases[] = {
      {__LINE__, {"x", "--rasters", "auto"}, {}, true},
      {__LINE__, {"x", "--rasters", "auto:1,3,9,27,81,243"}, {243, 81, 27, 9, 3, 1}, true},
      {__LINE__, {"x", "--rasters", "auto:2..16"}, {16, 8, 4, 2}, true},
      {__LINE__, {"x", "--rasters", "auto", "--rasters", "4,2"}, {4, 2}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const CountCommandLine line = Read(c.arguments);
    ASSERT_EQ(line.outcome, ParseOutcome::Run) << line.error;
    EXPECT_EQ(line.options.request.plan.rasters, c.rasters);
    EXPECT_EQ(line.options.request.plan.chooseFitRange, c.chosen);
  }
  // 64 candidates are the most that auto: accepts. The table of mistakes holds the other side of
  // the limit, 65.
  EXPECT_EQ(Read({"x", "--rasters", ManyRasters(64)}).options.request.plan.rasters.size(), 64u) << "64 to choose from";
  const CountCommandLine line = Read({"x", "--origins", "half", "--boxes", "whole", "--vary", "0.05", "--verbose"});
  ASSERT_EQ(line.outcome, ParseOutcome::Run) << line.error;
  EXPECT_EQ(line.options.request.plan.origins.kind, measure::OriginPlan::Kind::Half);
  EXPECT_EQ(line.options.request.plan.boxes, measure::Boxes::Whole);
  EXPECT_EQ(line.options.request.vary, 0.05);
  EXPECT_TRUE(line.options.verbose);
  // A second parse without these options pins their defaults, so a default that happened to equal
  // the given value would be noticed.
  const CountCommandLine plain = Read({"x"});
  EXPECT_EQ(plain.options.request.plan.boxes, measure::Boxes::Cut);
  EXPECT_FALSE(plain.options.request.vary);
  EXPECT_FALSE(plain.options.verbose);
}

TEST(CountOptionsTest, HelpWinsOverEverythingElse) {
  EXPECT_EQ(Read({"--help"}).outcome, ParseOutcome::Help);
  // The unusable window value comes first, yet the outcome is Help, so an error found early must
  // not end the search for --help. After a bare -- the same word is only an image name.
  EXPECT_EQ(Read({"--window", "bad", "--help"}).outcome, ParseOutcome::Help);
  EXPECT_EQ(Read({"--", "--help"}).outcome, ParseOutcome::Run) << "an image called --help";
}


// Compares whole messages, so rewording one in the parser means changing its row here too.
TEST(CountOptionsTest, MistakesAreNamed) {
  struct Case {
    int line;
    std::vector<std::string> arguments;
    std::string error;
  };
  // A message about a value repeats the option and the value, then gives the reason; one about a
  // combination of options names only the options. The order of the checks shows as well: "1,,5"
  // has three entries and fails on their number, while ",5" has the right two and fails on the
  // empty one. 3..64 fails on the powers of two, 64..2 only on the order of its ends. "automatic"
  // is read as a list entry, because only auto alone or auto: selects the choice.
  const Case cases[] = {
      {__LINE__, {}, "no IMAGE given"},
      {__LINE__, {"--append"}, "no IMAGE given"},
      {__LINE__, {"x", "--bogus"}, "unknown option --bogus"},
      {__LINE__, {"x", "--bogus=3"}, "unknown option --bogus"},
      {__LINE__, {"x", "-w"}, "unknown option -w"},
      {__LINE__, {"x", "--window"}, "--window needs a value"},
      {__LINE__, {"x", "--append=yes"}, "--append takes no value"},
      {__LINE__, {"x", "--window", "10"}, "--window 10: expected two whole numbers separated by commas"},
      {__LINE__, {"x", "--window", "10,300"}, "--window 10,300: 300 is out of the range 0..255"},
      {__LINE__, {"x", "--window", "10,x"}, "--window 10,x: x is not a whole number"},
      {__LINE__, {"x", "--window", "+1,5"}, "--window +1,5: +1 is not a whole number"},
      {__LINE__, {"x", "--window", "9,5"}, "--window 9,5: LO must not be above HI"},
      {__LINE__, {"x", "--window", "1,,5"}, "--window 1,,5: expected two whole numbers separated by commas"},
      {__LINE__, {"x", "--window", ",5"}, "--window ,5: an empty entry is not a whole number"},
      {__LINE__, {"x", "--region", "1,1,0,5"}, "--region 1,1,0,5: 0 is out of the range 1..2147483647"},
      {__LINE__, {"x", "--region", "5,1,4,9"}, "--region 5,1,4,9: X1 must not be above X2, nor Y1 above Y2"},
      {__LINE__, {"x", "--rasters", "8,8"}, "--rasters 8,8: the raster 8 is given twice"},
      {__LINE__, {"x", "--rasters", "0,4"}, "--rasters 0,4: 0 is out of the range 1..32768"},
      {__LINE__, {"x", "--rasters", "40000"}, "--rasters 40000: 40000 is out of the range 1..32768"},
      {__LINE__, {"x", "--rasters", "3..64"}, "--rasters 3..64: A and B in A..B must be powers of two"},
      {__LINE__, {"x", "--rasters", "64..2"}, "--rasters 64..2: A in A..B must not be larger than B"},
      {__LINE__, {"x", "--rasters", "..8"}, "--rasters ..8: A in A..B is not a whole number"},
      {__LINE__, {"x", "--rasters", "2..x"}, "--rasters 2..x: B in A..B is not a whole number"},
      {__LINE__, {"x", "--origins", "0"}, "--origins 0: expected all, half, a number of origins above 0, or seed"},
      {__LINE__, {"x", "--origins", "some"}, "--origins some: expected all, half, a number of origins above 0, or seed"},
      {__LINE__, {"x", "--grid", "diagonal"}, "--grid diagonal: expected cover or seed"},
      {__LINE__, {"x", "--grid", "seed", "--origins", "all"},
       "--origins lays the covering grid at several origins; --grid seed lays the window program's grid once"},
      {__LINE__, {"x", "--format", "xml"}, "--format xml: the formats are text, csv and json"},
      {__LINE__, {"x", "--jobs", "0"}, "--jobs 0: out of the range 1..4096"},
      {__LINE__, {"x", "--plot", ""}, "--plot: needs a file name"},
      {__LINE__, {"x", "y", "--plot", "p.png"}, "--plot draws the fit of one IMAGE, not of 2"},
      {__LINE__, {"x", "--levels", "1,nan"}, "--levels 1,nan: nan is not a finite number"},
      {__LINE__, {"x", "--stretch", "2,101"}, "--stretch 2,101: the percentiles lie in 0..100, the first not above the second"},
      {__LINE__, {"x", "--levels", "0,9", "--stretch", "1,2"}, "--stretch 1,2: give only one of --levels and --stretch"},
      {__LINE__, {"x", "--values", ","}, "--values ,: LO and HI may not both be empty"},
      {__LINE__, {"x", "--values", "5"}, "--values 5: expected LO,HI (either may be empty: 50, or ,0.3)"},
      {__LINE__, {"x", "--values", "1,2,3"}, "--values 1,2,3: expected LO,HI (either may be empty: 50, or ,0.3)"},
      {__LINE__, {"x", "--values", "3,1"}, "--values 3,1: LO must not be above HI"},
      {__LINE__, {"x", "--relative", "a,1"}, "--relative a,1: LO a is not a finite number"},
      {__LINE__, {"x", "--relative", "0,inf"}, "--relative 0,inf: HI inf is not a finite number"},
      {__LINE__, {"x", "--abs"}, "--abs applies --values to the absolute value; give --values LO,HI"},
      {__LINE__, {"x", "--window", "0,9", "--min-mu", "0.2"}, "--min-mu applies to --relative windows; give --relative LO,HI"},
      {__LINE__, {"x", "--disk", "1,2,3"}, "--disk gives the disk of --relative windows; give --relative LO,HI"},
      {__LINE__, {"x", "--relative", "0,1", "--disk", "1,2,0"}, "--disk 1,2,0: the radius R must be above 0"},
      {__LINE__, {"x", "--relative", "0,1", "--min-mu", "1.5"}, "--min-mu 1.5: expected a number in 0..1"},
      {__LINE__, {"x", "--max-angle", "91"}, "--max-angle 91: expected a number in 0..90"},
      {__LINE__, {"x", "--measure", "perimeter"}, "--measure perimeter: expected area, boundary, multifractal or lacunarity"},
      {__LINE__, {"x", "--region-arcsec", "1,2,3"}, "--region-arcsec 1,2,3: expected four numbers separated by commas"},
      {__LINE__, {"x", "--region", "1,1,2,2", "--region-arcsec", "1,2,3,4"}, "--region and --region-arcsec exclude each other"},
      {__LINE__, {"x", "--window", "0,9", "--window", "0,5", "--append"},
       "--append would put the records of 2 windows into one result file; append them in separate runs"},
      {__LINE__, {"x", "--window", "0,9", "--values", "0,5", "--plot", "p.png"}, "--plot draws the fit of one window, not of 2"},
      {__LINE__, {"x", "--rasters", "auto:"}, "--rasters auto:: an empty entry is not a whole number"},
      {__LINE__, {"x", "--rasters", "auto:3..9"}, "--rasters auto:3..9: A and B in A..B must be powers of two"},
      {__LINE__, {"x", "--rasters", "automatic"}, "--rasters automatic: automatic is not a whole number"},
      {__LINE__, {"x", "--boxes", "some"}, "--boxes some: expected cut or whole"},
      {__LINE__, {"x", "--rasters", ManyRasters(65)}, "--rasters " + ManyRasters(65) + ": auto: chooses among at most 64 rasters"},
      {__LINE__, {"x", "--grid", "seed", "--boxes", "whole"},
       "--boxes whole chooses among the covering grid's boxes; --grid seed lays the window program's grid"},
      {__LINE__, {"x", "--vary", "0"}, "--vary 0: expected a number above 0"},
      {__LINE__, {"x", "--vary", "-1"}, "--vary -1: expected a number above 0"},
      {__LINE__, {"x", "--vary", "x"}, "--vary x: x is not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const CountCommandLine line = Read(c.arguments);
    // EXPECT rather than ASSERT keeps the loop going, so one run reports all the rows that fail,
    // and a wrong outcome still shows its message next to the expected one.
    EXPECT_EQ(line.outcome, ParseOutcome::BadUsage);
    EXPECT_EQ(line.error, c.error);
  }
}

}  // namespace

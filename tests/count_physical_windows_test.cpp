// count's windows in the data's own values and in the quiet Sun's, the outline, the header's
// columns and regions in arcsec, each through the real program against what numpy, astropy and
// sunpy say of the same frames (tests/solar/count_expectations.py writes the frames and prints
// their expectations).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/binary_run.h"
#include "tests/support/harness.h"
#include "tests/support/python_output.h"
#include "tests/support/source_path.h"

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

// count's CSV output as rows of named fields (no field of these frames holds a comma or quote).
std::vector<std::map<std::string, std::string>> CsvRows(const std::string& csv) {
  const std::vector<std::string> lines = Split(csv, '\n');
  std::vector<std::map<std::string, std::string>> rows;
  if (lines.empty()) return rows;
  const std::vector<std::string> names = Split(lines[0], ',');
  for (std::size_t k = 1; k < lines.size(); ++k) {
    if (lines[k].empty()) continue;
    const std::vector<std::string> fields = Split(lines[k], ',');
    EXPECT_EQ(fields.size(), names.size()) << lines[k];
    std::map<std::string, std::string> row;
    for (std::size_t c = 0; c < names.size() && c < fields.size(); ++c) row[names[c]] = fields[c];
    rows.push_back(std::move(row));
  }
  return rows;
}

// One set of rows numpy expects: a window's options, and its counts over rasters 8, 4, 2, 1.
struct WindowExpectation {
  std::vector<std::string> window;  // --values LO,HI or --relative LO,HI
  std::string undefined, counts;
};

// The expectations of one run: the same frame, measure, region and shared options (--abs,
// --min-mu, --disk: they apply to every window of a run), the windows in the order printed.
struct RunExpectation {
  std::vector<std::string> options;
  std::vector<WindowExpectation> windows;
};

std::vector<RunExpectation> GroupedIntoRuns(const std::vector<std::vector<std::string>>& lines) {
  std::map<std::string, RunExpectation> runs;
  std::vector<std::string> order;
  for (const std::vector<std::string>& line : lines) {
    const std::string &file = line[0], &measure = line[1], &region = line[2];
    const std::vector<std::string> words = Split(line[3], ' ');
    WindowExpectation window{{words[0], words[1]}, line[4], line[5]};
    std::vector<std::string> options = {file, "--measure", measure, "--rasters", "8,4,2,1", "--format", "csv"};
    if (region != "-") options.insert(options.end(), {"--region", region});
    options.insert(options.end(), words.begin() + 2, words.end());
    std::string key;
    for (const std::string& option : options) key += option + " ";
    if (runs.find(key) == runs.end()) order.push_back(key);
    runs[key].options = options;
    runs[key].windows.push_back(window);
  }
  std::vector<RunExpectation> grouped;
  for (const std::string& key : order) grouped.push_back(runs[key]);
  return grouped;
}

class CountPhysicalWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PythonHasModules("numpy, astropy, sunpy"))
      GTEST_SKIP() << "needs numpy, astropy and sunpy (python3-numpy, python3-astropy, python3-sunpy)";
  }

  // The expectation lines of one kind, its frames written into the scratch folder.
  std::vector<std::vector<std::string>> Expectations(const std::string& kind) {
    const std::optional<std::string> output = PythonOutput(SourcePath("tests/solar/count_expectations.py"),
                                                           kind + " " + ShellQuoted(scratch_.Path()));
    EXPECT_TRUE(output) << kind;
    std::vector<std::vector<std::string>> lines;
    for (const std::string& line : Split(output.value_or(""), '\n')) {
      if (line.empty()) continue;
      lines.push_back(Split(line, '|'));
      EXPECT_GE(lines.back().size(), 4u) << line;
      if (lines.back().size() < 4) lines.pop_back();
    }
    EXPECT_FALSE(lines.empty()) << kind;
    return lines;
  }

  BinaryRun Count(const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"count"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return RunBinary(scratch_.Path(), arguments);
  }

  // Runs each group of windows at once and each window alone: every window's rows hold numpy's
  // counts and undefined pixels, in the order given, the same as when it is counted alone.
  void ExpectCountsOfNumpy(const std::vector<RunExpectation>& runs) {
    for (const RunExpectation& run : runs) {
      std::vector<std::string> together = run.options;
      for (const WindowExpectation& w : run.windows) together.insert(together.end(), w.window.begin(), w.window.end());
      std::string described;
      for (const std::string& option : together) described += option + " ";
      SCOPED_TRACE(described);
      const BinaryRun all = Count(together);
      ASSERT_EQ(all.exitCode, 0) << all.err;
      const auto rows = CsvRows(all.out);
      ASSERT_EQ(rows.size(), 4 * run.windows.size()) << all.out;
      std::string allRows = all.out.substr(all.out.find('\n') + 1);
      for (std::size_t w = 0; w < run.windows.size(); ++w) {
        const WindowExpectation& expected = run.windows[w];
        SCOPED_TRACE(expected.window[0] + " " + expected.window[1]);
        std::vector<std::string> counts;
        for (std::size_t k = 0; k < 4; ++k) {
          const auto& row = rows[4 * w + k];
          counts.push_back(row.at("n"));
          EXPECT_EQ(row.at("n_undefined"), expected.undefined);
          EXPECT_EQ(row.at("window_kind"), expected.window[0] == "--relative" ? "relative"
                                           : std::find(run.options.begin(), run.options.end(), "--abs") != run.options.end()
                                               ? "abs"
                                               : "values");
        }
        std::string joined;
        for (const std::string& n : counts) joined += (joined.empty() ? "" : ",") + n;
        EXPECT_EQ(joined, expected.counts);

        std::vector<std::string> alone = run.options;
        alone.insert(alone.end(), expected.window.begin(), expected.window.end());
        alone.push_back("--no-header");
        const BinaryRun single = Count(alone);
        ASSERT_EQ(single.exitCode, 0) << single.err;
        EXPECT_EQ(allRows.substr(0, single.out.size()), single.out) << "the window counted alone";
        allRows = allRows.substr(std::min(allRows.size(), single.out.size()));
      }
    }
  }

  ScratchDirectory scratch_;
};

// Values after BSCALE/BZERO with BLANK, and the same field as reals with NaN: windows closed and
// open on either side, of the absolute value and of one exact value, area and outline, over the
// whole frame and a region.
TEST_F(CountPhysicalWindowsTest, ValueWindowsCountWhatNumpyCountsAloneOrTogether) {
  const std::vector<RunExpectation> runs = GroupedIntoRuns(Expectations("values"));
  ASSERT_EQ(runs.size(), 16u) << "two frames, two measures, two regions, with and without --abs";
  ExpectCountsOfNumpy(runs);
}

// The AIA and HMI frames sunpy ships, counted over the whole frame and regions whose sides are no
// multiples of the rasters, against numpy's boxes laid from each region's bottom-left corner.
TEST_F(CountPhysicalWindowsTest, ValueWindowsOnRealFramesCountWhatNumpyCounts) {
  const std::vector<RunExpectation> runs = GroupedIntoRuns(Expectations("shipped"));
  ASSERT_EQ(runs.size(), 10u) << "AIA over three regions, HMI over two, area and outline";
  ExpectCountsOfNumpy(runs);
}

// A limb-darkened disk whose umbrae and penumbrae are known by construction, its disk from the
// header or from --disk: the relative windows give exactly those pixels, every pixel off the
// disk or below the minimum mu undefined.
TEST_F(CountPhysicalWindowsTest, RelativeWindowsCountTheUmbraAndPenumbraOfTheDisk) {
  const std::vector<RunExpectation> runs = GroupedIntoRuns(Expectations("relative"));
  ASSERT_EQ(runs.size(), 10u);
  ExpectCountsOfNumpy(runs);

  scratch_.WriteFile("flat.pgm", std::string("P5\n4 4\n255\n") + std::string(16, '\x80'));
  const BinaryRun noDisk = Count({"flat.pgm", "--window", "0,255", "--relative", "0,0.65", "--format", "csv"});
  EXPECT_EQ(noDisk.exitCode, 1);
  EXPECT_NE(noDisk.err.find("flat.pgm: --relative needs the solar disk"), std::string::npos) << noDisk.err;
  EXPECT_EQ(CsvRows(noDisk.out).size(), 2u) << "the grey window is counted all the same";
}

// sunpy's HMI continuum (rotated 180 degrees by CROTA2), AIA 171 and EIT 195 (SOHO's old keys)
// frames, its AIA 193 JPEG 2000 frame (the FITS header of its XML box), and synthetic
// frames with B0 != 0, CROTA2, a PC matrix in degrees and a CD matrix.
TEST_F(CountPhysicalWindowsTest, HeaderColumnsAndArcsecRegionsAgreeWithSunpy) {
  const std::map<std::string, double> tolerance = {{"hpc_x", 0.01},   {"hpc_y", 0.01}, {"hgs_lat", 0.01},
                                                   {"hgs_lon", 0.01}, {"mu", 1e-4},    {"r_arcsec", 1e-6},
                                                   {"r_mm", 1e-4},    {"mu_plane", 1e-4}, {"cdelt1", 1e-9}, {"cdelt2", 1e-9}};
  std::map<std::string, std::map<std::string, std::string>> texts;
  std::size_t checked = 0;
  for (const std::vector<std::string>& line : Expectations("header")) {
    const std::string &file = line[0], &what = line[1];
    SCOPED_TRACE(file + " " + what + " " + line[2]);
    if (what == "TEXT") {
      texts[file][line[2]] = line[3];
      continue;
    }
    if (what == "ARCSEC") {
      const BinaryRun run = Count({file, "--region-arcsec", line[2], "--rasters", "2", "--format", "csv"});
      ASSERT_EQ(run.exitCode, 0) << run.err;
      const auto rows = CsvRows(run.out);
      ASSERT_EQ(rows.size(), 1u);
      const auto& r = rows[0];
      EXPECT_EQ(r.at("x1") + "," + r.at("y1") + "," + r.at("x2") + "," + r.at("y2"), line[3]);
      ++checked;
      continue;
    }
    const BinaryRun run = Count({file, "--region", what, "--rasters", "8", "--format", "csv"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto rows = CsvRows(run.out);
    ASSERT_EQ(rows.size(), 1u);
    const std::string& value = rows[0].at(line[2]);
    const double expected = std::stod(line[3]), limit = tolerance.at(line[2]);
    ++checked;
    if (std::isnan(expected)) {
      EXPECT_EQ(value, "") << "off the disk";
      continue;
    }
    ASSERT_FALSE(value.empty());
    const bool relative = line[2] == "r_arcsec" || line[2] == "r_mm" || line[2].rfind("cdelt", 0) == 0;
    EXPECT_NEAR(std::stod(value), expected, relative ? limit * std::fabs(expected) : limit);
    for (const auto& [column, text] : texts[file]) EXPECT_EQ(rows[0].at(column), text) << column;
  }
  EXPECT_EQ(checked, 7u + 9 * 10) << "an arcsec region of each frame, the columns of each region";
}

TEST_F(CountPhysicalWindowsTest, MaxAngleRefusesARegionFarFromDiskCentre) {
  Expectations("relative");  // writes disk.fits: centre at FITS pixel (161.5, 148), radius 140 pixels
  scratch_.WriteFile("flat.pgm", std::string("P5\n4 4\n255\n") + std::string(16, '\x80'));
  struct Case {
    int line;
    std::string image, region;
    int exitCode;
    std::string error;  // what standard error holds
  };
  // The angle is about asin(d / radius) at d pixels from the centre: 47.7 degrees at 0.74 of the
  // radius, 64.6 at 0.90.
  const Case cases[] = {
      {__LINE__, "disk.fits", "150,140,170,156", 0, ""},
      {__LINE__, "disk.fits", "263,146,267,150", 0, ""},
      {__LINE__, "disk.fits", "286,146,290,150", 1, "disk.fits: the region's centre lies 64."},
      {__LINE__, "disk.fits", "305,146,309,150", 1, "disk.fits: the region's centre lies off the solar disk"},
      {__LINE__, "flat.pgm", "1,1,4,4", 1, "flat.pgm: the region's angle from disk centre is unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const BinaryRun run = Count({c.image, "--region", c.region, "--max-angle", "60", "--rasters", "2", "--format", "csv"});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(CsvRows(run.out).size(), c.exitCode == 0 ? 1u : 0u);
    if (c.error.empty()) EXPECT_EQ(run.err, "");
    else EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
  }
}

TEST_F(CountPhysicalWindowsTest, ADirectoryIsCalledOne) {
  const BinaryRun run = Count({"."});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "korvalumetrika count: .: is a directory, not an image\n");
}

}  // namespace

// The options of --measure multifractal and lacunarity as the command line reads them, and the
// requests they refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/count_options.h"

namespace {

// Each case passes through the complete command-line reader, so the outcome, the error text and
// the request come from one result.
CountCommandLine Read(const std::vector<std::string>& arguments) { return ReadCountCommandLine(arguments, 1); }

TEST(SpectrumOptionsTest, TheMomentsInEachTextForm) {
  struct Case {
    // Holds __LINE__, so a failure names the row of the table it came from.
    int line;
    std::string text;
    std::vector<double> moments;
  } const cases[] = {
      {__LINE__, "-1..1", {-1, -0.5, 0, 0.5, 1}},  // steps of 0.5 by default
      {__LINE__, "0..1/0.25", {0, 0.25, 0.5, 0.75, 1}},
      {__LINE__, "0..1/0.3", {0, 0.3, 0.6, 0.8999999999999999}},  // B itself only where a step reaches it
      {__LINE__, "2,-1,0.5", {-1, 0.5, 2}},                        // a list, in increasing order
      {__LINE__, "3", {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const CountCommandLine line = Read({"sun", "--measure", "multifractal", "--q", c.text});
    // Stops here with the reader's own message if the text was refused, before the moments are
    // dereferenced.
    ASSERT_EQ(line.outcome, ParseOutcome::Run) << line.error;
    EXPECT_EQ(line.options.request.measureKind, MeasureKind::Multifractal);
    // The doubles are compared exactly, so the row with step 0.3 must end in 0.8999999999999999,
    // which is what 3 * 0.3 gives in binary, and not in 0.9. The next step, 1.2, is past the end.
    EXPECT_EQ(*line.options.request.moments, c.moments);
  }
  const CountCommandLine defaults = Read({"sun", "--measure", "multifractal"});
  // Without --q the request holds no moments; the default list comes from DefaultMoments.
  EXPECT_FALSE(defaults.options.request.moments);
  // As many values as steps of 0.5 from -5 to 5 give: 10 / 0.5 + 1.
  EXPECT_EQ(DefaultMoments().size(), 21u);
  EXPECT_EQ(DefaultMoments().front(), -5);
  EXPECT_EQ(DefaultMoments().back(), 5);
}

// A refusal needs both the BadUsage outcome and a message that names the cause. The row
// 0..1000/0.001 also goes past 100, yet the message expected is the one on the number of values.
TEST(SpectrumOptionsTest, RequestsThatCannotBeMeasuredSoAreRefusedSayingWhy) {
  struct Case {
    int line;
    std::vector<std::string> arguments;
    std::string error;  // a part of it
  } const cases[] = {
      {__LINE__, {"--q", "1..0"}, "A in A..B must not be above B"},
      {__LINE__, {"--q", "0..1/0"}, "the step S in A..B/S must be above 0"},
      {__LINE__, {"--q", "1,2,1"}, "a q is given twice"},
      {__LINE__, {"--q", "0..1/x"}, "S in A..B/S: x is not a finite number"},
      {__LINE__, {"--q", "-200,1"}, "-100..100"},
      {__LINE__, {"--q", "0..1000/0.001"}, "at most 401 values of q"},
      {__LINE__, {"--weight", "flux"}, "expected abs, value or deficit"},
      {__LINE__, {"--grid", "seed"}, "--measure multifractal lays the covering grid"},
      {__LINE__, {"--append"}, "--measure multifractal has none"},
      {__LINE__, {"--weight", "deficit", "--values", "1,"}, "give only --relative windows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> arguments = {"sun", "--measure", "multifractal"};
    // The row's options follow a request that is valid without them, so the refusal is due to what
    // the row adds.
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CountCommandLine line = Read(arguments);
    EXPECT_EQ(line.outcome, ParseOutcome::BadUsage);
    // Only a part of the message is looked for, so the wording around it may change without
    // breaking the row.
    EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
  }
  // These rows give their own --measure or none at all, so they start from the bare name. The
  // first two have none, and show that --weight and --q are refused outside a multifractal
  // measurement.
  struct Other {
    int line;
    std::vector<std::string> arguments;
    std::string error;
  } const others[] = {
      {__LINE__, {"--weight", "abs"}, "--weight weighs the boxes of --measure multifractal"},
      {__LINE__, {"--q", "1"}, "--q gives the moments of --measure multifractal"},
      {__LINE__, {"--measure", "lacunarity", "--origins", "all"}, "lays its box at every position already"},
      {__LINE__, {"--measure", "lacunarity", "--q", "1"}, "--q gives the moments"},
      {__LINE__, {"--measure", "fractal"}, "expected area, boundary, multifractal or lacunarity"},
      {__LINE__, {"--measure", "multifractal", "--rasters", "auto"}, "--rasters auto chooses the fit range"},
      {__LINE__, {"--measure", "multifractal", "--vary", "5"}, "--vary moves the window"},
      {__LINE__, {"--measure", "lacunarity", "--boxes", "whole"}, "--boxes has nothing to add"},
      {__LINE__, {"--measure", "multifractal", "--features"}, "--features surveys the features of a box count"},
  };
  for (const Other& c : others) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> arguments = {"sun"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const CountCommandLine line = Read(arguments);
    EXPECT_EQ(line.outcome, ParseOutcome::BadUsage);
    EXPECT_NE(line.error.find(c.error), std::string::npos) << line.error;
  }
  // The counterpart of the refused deficit row above: the same weight with a --relative window is
  // accepted.
  const CountCommandLine deficit = Read({"sun", "--measure", "multifractal", "--weight", "deficit", "--relative", ",0.9"});
  EXPECT_EQ(deficit.outcome, ParseOutcome::Run) << deficit.error;
}

}  // namespace

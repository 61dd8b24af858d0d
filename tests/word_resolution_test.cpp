// A word on the command line (count, import, dat, plot, and the window program's IMAGE) names an
// image as the N command takes it, NAME.VLS, NAME.PCX, then NAME's images, and a result file is
// never taken for an image: a 20-character name's result file has no ".DAT" and is the word
// itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/binary_run.h"
#include "tests/support/harness.h"
#include "tests/support/result_file_bytes.h"

namespace {

constexpr const char* kLongName = "HMI_IC_45S_201_E8B14";  // 20 characters: its result file has the same name

class WordResolutionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pgm = "P5\n40 30\n255\n";
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) pgm += static_cast<char>(x < 9 && y < 7 ? 200 : 10);
    scratch_.WriteFile("spot.pgm", pgm);
    // A measurement of R = 8, N = 20 and R = 4, N = 70.
    const std::string records = ResultFileBytes({{2.0794415416798357, 2.995732273553991}, {1.3862943611198906, 4.248495242049359}});
    scratch_.WriteFile(kLongName, records);
    scratch_.WriteFile("SUN.DAT", records);
  }

  BinaryRun Run(const std::vector<std::string>& arguments) { return RunBinary(scratch_.Path(), arguments); }

  ScratchDirectory scratch_;
};

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST_F(WordResolutionTest, AResultFileIsNeverTakenForAnImage) {
  const std::string refusal = std::string(": a result file, not an image; its image is ") + kLongName + ".VLS";
  struct Case {
    int line;
    std::vector<std::string> arguments;
    std::string firstErrorLine;
  };
  const Case cases[] = {
      {__LINE__, {"count", kLongName}, std::string("korvalumetrika count: ") + kLongName + refusal},
      {__LINE__, {"count", "SUN.DAT"},
       "korvalumetrika count: SUN.DAT: a result file, not an image; its image is SUN.VLS"},
      {__LINE__, {"import", kLongName}, std::string("korvalumetrika import: ") + kLongName + refusal},
      {__LINE__, {"--headless", "--keys", "/dev/null", kLongName}, std::string("korvalumetrika: ") + kLongName + refusal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const BinaryRun run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_EQ(FirstLine(run.err), c.firstErrorLine);
  }
  EXPECT_FALSE(scratch_.Exists(std::string(kLongName) + ".VLS")) << "nothing was imported";
}

TEST_F(WordResolutionTest, AWordFindsItsStoreBeforeAFileOfThatName) {
  const BinaryRun imported = Run({"import", "spot.pgm", "--name", kLongName});
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  const BinaryRun counted = Run({"count", kLongName, "--window", "100,255", "--append"});
  ASSERT_EQ(counted.exitCode, 0) << counted.err;
  EXPECT_EQ(FirstLine(counted.out), std::string(kLongName) + ": window 100..255, region 1,1-512,510, covering grid");
  // The store named by the old 20-character rule appends to its result file, as the window does.
  EXPECT_EQ(scratch_.ReadFile(kLongName).size(), 4u * 12) << "two records more";

  // The window program, started with the word, opens the store and its result file.
  const BinaryRun window = Run({"--headless", "--keys", "/dev/null", kLongName});
  EXPECT_EQ(window.exitCode, 0) << window.err;
}

TEST_F(WordResolutionTest, AWordIsTheImageForImportAndItsResultFileForDatAndPlot) {
  const BinaryRun imported = Run({"import", "spot"});
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  const std::string said = FirstLine(imported.out);
  EXPECT_EQ(said.substr(0, 16), "spot: 40 x 30 8-") << said;
  EXPECT_EQ(said.substr(said.size() - 11), "-> SPOT.VLS") << said;

  for (const std::string word : {"sun", "SUN", kLongName}) {
    SCOPED_TRACE(word);
    const BinaryRun listed = Run({"dat", word, "--format", "csv"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    // The records as the 6-byte reals hold them; their rasters and counts.
    const std::string out = listed.out;
    EXPECT_EQ(FirstLine(out), "ln_r,ln_n,r,n");
    EXPECT_NE(out.find(",8,20\n"), std::string::npos) << out;
    EXPECT_NE(out.find(",4,70\n"), std::string::npos) << out;
  }
  const BinaryRun drawn = Run({"plot", "sun", "-o", "sun.png"});
  EXPECT_EQ(drawn.exitCode, 0) << drawn.err;
  EXPECT_TRUE(scratch_.Exists("sun.png"));
  EXPECT_EQ(Run({"dat", "moon"}).exitCode, 1) << "no MOON.DAT: the word is a file name that is not there";
}

}  // namespace

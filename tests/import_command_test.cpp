#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image/image_import.h"
#include "image/store_fit.h"
#include "image/store_image_file.h"
#include "tests/support/image_files.h"
#include "tests/support/scratch_directory.h"

namespace {

struct BinaryRun {
  int exitCode = -1;
  std::string out, err;
};

std::string FileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the binary with the arguments (a shell word list) in the current directory.
BinaryRun RunBinary(const std::string& arguments) {
  const int status = std::system((std::string(KORVA_BINARY) + " " + arguments + " >out.txt 2>err.txt").c_str());
  BinaryRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText("out.txt"), FileText("err.txt")};
  std::filesystem::remove("out.txt");
  std::filesystem::remove("err.txt");
  return run;
}

// The .VLS file the import must write for the source: its picture brought into the store.
std::string ExpectedVls(const std::string& source, const GreyMapping& mapping, const StorePlacement& placement) {
  const ImportOutcome read = ReadGreyImage(source, mapping);
  EXPECT_TRUE(read.image.has_value()) << read.error;
  if (!read.image) return {};
  const StoreFitOutcome fitted = FitToStore(read.image->grey, placement);
  EXPECT_TRUE(fitted.image.has_value()) << fitted.error;
  if (!fitted.image) return {};
  const std::vector<std::uint8_t> vls = VlsBytesOf(fitted.image->grey);
  return {vls.begin(), vls.end()};
}

class ImportCommandTest : public ScratchDirectoryTest {
 protected:
  void SetUp() override {
    ScratchDirectoryTest::SetUp();
    std::filesystem::create_directory("data");
    WritePgm("data/sun.pgm", MakePicture(1030, 700, [](int x, int y) { return (x / 2 + y * 3) % 256; }), 255);
    WritePgm("data/small.pgm", MakePicture(40, 30, [](int x, int y) { return x * 5 + y; }), 255);
  }
};

TEST_F(ImportCommandTest, WritesTheVlsFileInTheCurrentFolderAndSaysWhatItDid) {
  struct Case {
    int line;
    std::string arguments;
    std::string vls;
    GreyMapping mapping;
    StorePlacement placement;
    std::string said;  // the one line printed
  };
  const Case cases[] = {
      {__LINE__, "data/sun.pgm", "SUN.VLS", {}, {},
       "data/sun.pgm: 1030 x 700 8-bit grey, levels as they are, scaled down by 2.01 to 512 x 348 -> SUN.VLS\n"},
      {__LINE__, "data/small.pgm --name Spot", "Spot.VLS", {}, {},
       "data/small.pgm: 40 x 30 8-bit grey, levels as they are, at full size -> Spot.VLS\n"},
      {__LINE__, "--levels 10,200.5 data/sun.pgm --crop 100,50", "SUN.VLS", {GreyMapping::Kind::Levels, 10, 200.5},
       {StorePlacement::Kind::Crop, 100, 50},
       "data/sun.pgm: 1030 x 700 8-bit grey, levels 10..200.5 (as asked), cropped at 100,50 -> SUN.VLS\n"},
      {__LINE__, "data/sun.pgm --stretch 1,99 --center 515,350 --name b.x", "b.VLS", {GreyMapping::Kind::Stretch, 1, 99},
       {StorePlacement::Kind::Center, 515, 350}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::filesystem::remove(c.vls);
    const BinaryRun run = RunBinary("import " + c.arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    if (!c.said.empty()) {
      EXPECT_EQ(run.out, c.said);
    }
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    EXPECT_NE(run.out.find("-> " + c.vls), std::string::npos) << run.out;
    ASSERT_TRUE(std::filesystem::exists(c.vls));
    EXPECT_EQ(FileText(c.vls), ExpectedVls(c.arguments.find("small") != std::string::npos ? "data/small.pgm" : "data/sun.pgm",
                                           c.mapping, c.placement));
  }
}

TEST_F(ImportCommandTest, ErrorsNameTheProblemAndChangeNothing) {
  WriteFileBytes("SUN.VLS", std::vector<std::uint8_t>(261120, 9));  // an earlier import
  WriteFileBytes("data/empty.fits", {});
  WriteFileBytes("data/text.fits", {'n', 'o', '\n'});
  std::filesystem::create_directory("data/folder.fits");
  const std::vector<std::uint8_t> whole = ReadFileBytes("data/sun.pgm");
  WriteFileBytes("data/cut.pgm", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 5000));
  struct Case {
    int line;
    std::string arguments;
    int exitCode;
    std::string firstLine;
  };
  const Case cases[] = {
      {__LINE__, "data/empty.fits --name SUN", 1, "korvalumetrika import: data/empty.fits: an empty file"},
      {__LINE__, "data/text.fits --name SUN", 1, "korvalumetrika import: data/text.fits: not a readable FITS file"},
      {__LINE__, "data/folder.fits --name SUN", 1, "korvalumetrika import: data/folder.fits: is a directory"},
      {__LINE__, "data/cut.pgm --name SUN", 1, "korvalumetrika import: data/cut.pgm: cannot be read"},
      {__LINE__, "data/none.png --name SUN", 1, "korvalumetrika import: data/none.png: No such file or directory"},
      {__LINE__, "data/sun.pgm --crop 1031,1", 1, "korvalumetrika import: data/sun.pgm: the crop corner lies outside the image"},
      {__LINE__, "data/sun.pgm --stretch 50,40", 1, "korvalumetrika import: data/sun.pgm: the percentiles"},
      {__LINE__, "data/sun.pgm --bogus", 2, "korvalumetrika import: unknown option --bogus"},
      {__LINE__, "data/sun.pgm --levels 1", 2, "korvalumetrika import: --levels wants two numbers"},
      {__LINE__, "data/sun.pgm --crop 1,x", 2, "korvalumetrika import: --crop wants a column and a row"},
      {__LINE__, "data/sun.pgm --levels 1,2 --stretch 1,2", 2, "korvalumetrika import: give only one of --levels and --stretch"},
      {__LINE__, "data/sun.pgm --crop 1,2 --center 1,2", 2, "korvalumetrika import: give only one of --crop and --center"},
      {__LINE__, "data/sun.pgm --name", 2, "korvalumetrika import: --name needs a value"},
      {__LINE__, "data/sun.pgm --name .x", 2, "korvalumetrika import: --name .x is no image name"},
      {__LINE__, "", 2, "korvalumetrika import: no SOURCE given"},
      {__LINE__, "data/sun.pgm data/small.pgm", 2, "korvalumetrika import: more than one SOURCE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const BinaryRun run = RunBinary("import " + c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(c.firstLine, 0), 0u) << run.err;
    EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"SUN.VLS", "data"}));
    EXPECT_EQ(ReadFileBytes("SUN.VLS"), std::vector<std::uint8_t>(261120, 9));
  }
  const BinaryRun help = RunBinary("import --help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("usage: korvalumetrika import SOURCE", 0), 0u) << help.out;
}

TEST_F(ImportCommandTest, StartedWithAnImageTheProgramWorksInItsFolderAndSelectsIt) {
  WriteFileBytes("keys.txt", {'{', 'E', 'n', 't', 'e', 'r', '}'});  // the title screen's key
  const BinaryRun run = RunBinary("--headless --keys keys.txt --screenshot shot.png data/sun.pgm");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(FileText("data/SUN.VLS"), ExpectedVls("data/sun.pgm", {}, {}));
  EXPECT_TRUE(std::filesystem::exists("data/SUN.DAT")) << "the result file is opened: the image is selected";
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"data", "keys.txt", "shot.png"}));

  const BinaryRun missing = RunBinary("--headless --keys keys.txt nowhere/sun.pgm");
  EXPECT_EQ(missing.exitCode, 1) << "an input that fails, not a wrong use of the options";
  EXPECT_EQ(missing.err, "korvalumetrika: nowhere: No such file or directory\n");
}

}  // namespace

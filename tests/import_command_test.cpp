/*
 * Runs the built program through the shell and checks what its import command, and its start with
 * an image on the command line, leave behind: exit code, printed text, and files in the working
 * folder. A fixture lays out two source pictures in "data" for each test. RunBinary captures both
 * output streams and clears its own temporary files, so directory listings show only what the
 * tests and the program made. ExpectedVls computes the wanted file by calling the image functions
 * directly, so the pictures are compared as whole files while the pixel arithmetic is not checked
 * against fixed values here.
 */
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

// What one run left: -1 stays as the exit code when the process did not exit by itself, for
// example when a signal ended it.
struct BinaryRun {
  int exitCode = -1;
  std::string out, err;
};

// Reads in binary mode so that bytes compare exactly. A file that cannot be opened gives an empty
// string, not an error, so callers that must tell the two apart check that the file exists.
std::string FileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the binary with the arguments (a shell word list) in the current directory.
BinaryRun RunBinary(const std::string& arguments) {
  // std::system hands the line to a shell, so quotes in the arguments work and two sources are two
  // words. The redirections create out.txt and err.txt in the current folder before the program
  // starts.
  const int status = std::system((std::string(KORVA_BINARY) + " " + arguments + " >out.txt 2>err.txt").c_str());
  BinaryRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText("out.txt"), FileText("err.txt")};
  // Removed only after both were read above; left in place they would appear in the
  // DirectoryNames() lists that the tests compare exactly.
  std::filesystem::remove("out.txt");
  std::filesystem::remove("err.txt");
  return run;
}

// The .VLS file the import must write for the source: its picture brought into the store.
std::string ExpectedVls(const std::string& source, const GreyMapping& mapping, const StorePlacement& placement) {
  const Outcome<ImportedImage> read = ReadGreyImage(source, mapping);
  // EXPECT rather than ASSERT, because GoogleTest's fatal assertions need a function returning
  // void. The failure is recorded here and the early return then keeps the empty outcome from
  // being dereferenced.
  EXPECT_TRUE(static_cast<bool>(read)) << read.reason();
  if (!read) return {};
  const Outcome<StoreImage> fitted = FitToStore(read->grey, placement);
  EXPECT_TRUE(static_cast<bool>(fitted)) << fitted.reason();
  if (!fitted) return {};
  const std::vector<std::uint8_t> vls = VlsBytesOf(fitted->grey);
  // The bytes become chars so that the result compares directly with FileText.
  return {vls.begin(), vls.end()};
}

class ImportCommandTest : public ScratchDirectoryTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because the paths below are relative: the pictures land in
    // whatever current folder it leaves.
    ScratchDirectoryTest::SetUp();
    std::filesystem::create_directory("data");
    // The modulo keeps the levels within the maximum of 255. At 1030 x 700 this picture is too
    // large for the store at full size, so it has to be scaled or cropped.
    WritePgm("data/sun.pgm", MakePicture(1030, 700, [](int x, int y) { return (x / 2 + y * 3) % 256; }), 255);
    // Needs no modulo: even 40 * 5 + 30 is 230. This one fits the store unscaled.
    WritePgm("data/small.pgm", MakePicture(40, 30, [](int x, int y) { return x * 5 + y; }), 255);
  }
};

TEST_F(ImportCommandTest, WritesTheVlsFileInTheCurrentFolderAndSaysWhatItDid) {
  struct Case {
    // The row's own __LINE__, so that a failure in the shared loop points to its table row.
    int line;
    std::string arguments;
    std::string vls;
    GreyMapping mapping;
    StorePlacement placement;
    // Left empty, the exact text is not compared; the checks for a single line and for the file
    // name still apply.
    std::string said;  // the one line printed
  };
  // The first row's numbers: 1030 / 512 is 2.0117, printed as 2.01, and 700 / 2.0117 is 347.96,
  // which gives 348 rows. The later rows also vary the form of the command: options before and
  // after the source, and a name given after a space or after an equals sign.
  const Case cases[] = {
      {__LINE__, "data/sun.pgm", "SUN.VLS", {}, {},
       "data/sun.pgm: 1030 x 700 8-bit grey, levels as they are, scaled down by 2.01 to 512 x 348 -> SUN.VLS\n"},
      {__LINE__, "data/small.pgm --name Spot", "SPOT.VLS", {}, {},  // typed at the prompt, the name is in capitals
       "data/small.pgm: 40 x 30 8-bit grey, levels as they are, at full size -> SPOT.VLS\n"},
      {__LINE__, "--levels 10,200.5 data/sun.pgm --crop 100,50", "SUN.VLS", {GreyMapping::Kind::Levels, 10, 200.5},
       {StorePlacement::Kind::Crop, 100, 50},
       "data/sun.pgm: 1030 x 700 8-bit grey, levels 10..200.5 (as asked), cropped at 100,50 -> SUN.VLS\n"},
      {__LINE__, "data/sun.pgm --stretch 1,99 --center 515,350 --name=b_x", "B_X.VLS", {GreyMapping::Kind::Stretch, 1, 99},
       {StorePlacement::Kind::Center, 515, 350}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Two rows write SUN.VLS, and without --force an existing image is kept and the run fails.
    // Removing it also proves that the file found below comes from this run.
    std::filesystem::remove(c.vls);
    const BinaryRun run = RunBinary("import " + c.arguments);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    if (!c.said.empty()) {
      EXPECT_EQ(run.out, c.said);
    }
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    EXPECT_NE(run.out.find("-> " + c.vls), std::string::npos) << run.out;
    // Fatal, since FileText would read a missing file as empty text and the comparison below would
    // hide the real cause.
    ASSERT_TRUE(std::filesystem::exists(c.vls));
    // The source is recognised by the word "small" in the arguments; a row that uses a third
    // picture needs this choice extended.
    EXPECT_EQ(FileText(c.vls), ExpectedVls(c.arguments.find("small") != std::string::npos ? "data/small.pgm" : "data/sun.pgm",
                                           c.mapping, c.placement));
  }
}

TEST_F(ImportCommandTest, ErrorsNameTheProblemAndChangeNothing) {
  // A uniform filling serves as a marker: any write to the file by one of the runs below would
  // show up in the byte comparison.
  WriteFileBytes("SUN.VLS", std::vector<std::uint8_t>(261120, 9));  // an earlier import
  WriteFileBytes("data/empty.fits", {});
  WriteFileBytes("data/text.fits", {'n', 'o', '\n'});
  std::filesystem::create_directory("data/folder.fits");
  std::filesystem::create_directory("data/folder");
  const std::vector<std::uint8_t> whole = ReadFileBytes("data/sun.pgm");
  // The picture has 721000 pixels, so 5000 bytes keep the start of the file but cannot hold them
  // all.
  WriteFileBytes("data/cut.pgm", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 5000));
  struct Case {
    int line;
    std::string arguments;
    int exitCode;
    // Only the beginning of the error text, so a row may stop in the middle of a sentence.
    std::string firstLine;
  };
  // Exit code 1 means a source or its target failed, 2 that the command line itself was wrong. The
  // crop corner shows the border: 0 is refused as an option because positions count from 1, while
  // 1031 is a valid number that fails only against the 1030 columns of this source. In the last
  // row nothing was written under DATA/SUN.PGM by the test; the clash is found from the names
  // alone.
  const Case cases[] = {
      // What a source holds fails it, whether or not --force lets it replace SUN.VLS.
      {__LINE__, "data/empty.fits --name SUN --force", 1, "korvalumetrika import: data/empty.fits: an empty file"},
      {__LINE__, "data/text.fits --name SUN --force", 1, "korvalumetrika import: data/text.fits: not a readable FITS file"},
      {__LINE__, "data/folder.fits --name SUN --force", 1, "korvalumetrika import: data/folder.fits: is a directory"},
      {__LINE__, "data/folder --name SUN --force", 1, "korvalumetrika import: data/folder: is a directory"},
      {__LINE__, "data/cut.pgm --name SUN --force", 1, "korvalumetrika import: data/cut.pgm: cannot be read"},
      {__LINE__, "data/none.png --name SUN --force", 1, "korvalumetrika import: data/none.png: No such file or directory"},
      {__LINE__, "data/sun.pgm --crop 1031,1 --force", 1, "korvalumetrika import: data/sun.pgm: the crop corner lies outside the image"},
      // An existing image is kept unless --force is given.
      {__LINE__, "data/sun.pgm", 1,
       "korvalumetrika import: data/sun.pgm: SUN.VLS exists already and is kept; --force replaces it, --name NAME"},
      {__LINE__, "data/small.pgm --name sun", 1, "korvalumetrika import: data/small.pgm: SUN.VLS exists already"},
      // Mistakes of the options, found before any source is read.
      {__LINE__, "data/sun.pgm --bogus", 2, "korvalumetrika import: unknown option --bogus"},
      {__LINE__, "data/sun.pgm --levels 1", 2, "korvalumetrika import: --levels 1: expected two numbers"},
      {__LINE__, "data/sun.pgm --stretch 99,1", 2, "korvalumetrika import: --stretch 99,1: the percentiles lie in 0..100"},
      {__LINE__, "data/sun.pgm --stretch 1,101", 2, "korvalumetrika import: --stretch 1,101: the percentiles lie in 0..100"},
      {__LINE__, "data/sun.pgm --crop 1,x", 2, "korvalumetrika import: --crop 1,x: x is not a whole number"},
      {__LINE__, "data/sun.pgm --crop +5,1", 2, "korvalumetrika import: --crop +5,1: +5 is not a whole number"},
      {__LINE__, "data/sun.pgm --center 0x10,1", 2, "korvalumetrika import: --center 0x10,1: 0x10 is not a whole number"},
      {__LINE__, "data/sun.pgm --crop 0,1", 2, "korvalumetrika import: --crop 0,1: 0 is out of the range 1.."},
      {__LINE__, "data/sun.pgm --levels 1,2 --stretch 1,2", 2, "korvalumetrika import: --stretch 1,2: give only one of --levels"},
      {__LINE__, "data/sun.pgm --crop 1,2 --center 1,2", 2, "korvalumetrika import: --center 1,2: give only one of --crop"},
      {__LINE__, "data/sun.pgm --name", 2, "korvalumetrika import: --name needs a value"},
      {__LINE__, "data/sun.pgm --name .x", 2, "korvalumetrika import: --name .x: not an image name"},
      {__LINE__, "data/sun.pgm --name a.b", 2, "korvalumetrika import: --name a.b: not an image name"},
      {__LINE__, "data/sun.pgm --name ABCDEFGHIJKLMNOPQRSTU", 2, "korvalumetrika import: --name ABCDEFGHIJKLMNOPQRSTU: not"},
      {__LINE__, "data/sun.pgm --name s\xc3\xban", 2, "korvalumetrika import: --name s\xc3\xban: not an image name"},
      {__LINE__, "data/sun.pgm --name 'A\tB'", 2, "korvalumetrika import: --name A\tB: not an image name"},
      {__LINE__, "data/sun.pgm --name a/b", 2, "korvalumetrika import: --name a/b: not an image name"},
      {__LINE__, "", 2, "korvalumetrika import: no SOURCE given"},
      {__LINE__, "data/sun.pgm data/small.pgm --name X", 2, "korvalumetrika import: --name names one image"},
      // Two sources under one name: neither is written, not even the first.
      {__LINE__, "data/small.pgm data/sun.pgm DATA/SUN.PGM --force", 2,
       "korvalumetrika import: data/sun.pgm and DATA/SUN.PGM would both be written as SUN.VLS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const BinaryRun run = RunBinary("import " + c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out, "");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(run.err.rfind(c.firstLine, 0), 0u) << run.err;
    // The rows share one folder, so each must leave it as it was. A stray SMALL.VLS from a partly
    // finished run would show here.
    EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"SUN.VLS", "data"}));
    EXPECT_EQ(ReadFileBytes("SUN.VLS"), std::vector<std::uint8_t>(261120, 9));
  }
  // Help that was asked for is a success and goes to standard output, unlike the errors above.
  const BinaryRun help = RunBinary("import --help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("usage: korvalumetrika import SOURCE", 0), 0u) << help.out;
}

// Several sources in one run: a bad one fails by itself, and frames whose names differ only in
// their time must not overwrite each other.
TEST_F(ImportCommandTest, EachFrameOfAnArchiveSeriesGetsItsOwnName) {
  const std::string frames[] = {"hmi.Ic_45s.2014.01.01_00_00_45_TAI.continuum.pgm",
                                "hmi.Ic_45s.2014.01.01_00_01_30_TAI.continuum.pgm", "Small.pgm"};
  WritePgm("data/" + frames[0], MakePicture(40, 30, [](int x, int y) { return x + y; }), 255);
  // A different slope from the first frame, so that a mix-up of the two pictures is visible.
  WritePgm("data/" + frames[1], MakePicture(40, 30, [](int x, int y) { return 2 * x + y; }), 255);
  WriteFileBytes("data/bad.png", {'n', 'o'});
  // The names' hash digits as tests/image_names_test.cpp has them from Python.
  const std::string names[] = {"HMI_000045WQXCK4.VLS", "HMI_0001306GFZHL.VLS", "SMALL.VLS"};
  // The bad source stands second, so the two after it show that a failure does not end the run.
  const BinaryRun run = RunBinary("import data/" + frames[0] + " data/bad.png data/" + frames[1] + " data/small.pgm");
  EXPECT_EQ(run.exitCode, 1) << "one source failed";
  EXPECT_EQ(run.err.rfind("korvalumetrika import: data/bad.png: ", 0), 0u) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 3) << "the others were imported: " << run.out;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(names[k]);
    // The line break belongs to the search, so a longer name that merely begins alike would not
    // match.
    EXPECT_NE(run.out.find("-> " + names[k] + "\n"), std::string::npos) << run.out;
    EXPECT_EQ(FileText(names[k]), ExpectedVls(k < 2 ? "data/" + frames[k] : "data/small.pgm", {}, {}));
  }
  // Guards the loop above: had both frames given the same picture, swapped files would have
  // passed.
  EXPECT_NE(FileText(names[0]), FileText(names[1]));

  // Again: each name is there already and is kept; --force replaces them.
  WritePgm("data/small.pgm", MakePicture(40, 30, [](int, int) { return 7; }), 255);
  const std::string before = FileText("SMALL.VLS");
  const BinaryRun again = RunBinary("import data/small.pgm");
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("SMALL.VLS exists already"), std::string::npos) << again.err;
  EXPECT_EQ(FileText("SMALL.VLS"), before);
  const BinaryRun forced = RunBinary("import data/small.pgm --force");
  EXPECT_EQ(forced.exitCode, 0) << forced.err;
  EXPECT_EQ(FileText("SMALL.VLS"), ExpectedVls("data/small.pgm", {}, {}));
}

// Started with a source instead of the import command, the program puts the image beside that
// source, in "data", not in the folder it was started from.
TEST_F(ImportCommandTest, StartedWithAnImageTheProgramWorksInItsFolderAndSelectsIt) {
  WriteFileBytes("keys.txt", {'{', 'E', 'n', 't', 'e', 'r', '}'});  // the title screen's key
  const BinaryRun run = RunBinary("--headless --keys keys.txt --screenshot shot.png data/sun.pgm");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(FileText("data/SUN.VLS"), ExpectedVls("data/sun.pgm", {}, {}));
  EXPECT_TRUE(std::filesystem::exists("data/SUN.DAT")) << "the result file is opened: the image is selected";
  // shot.png lies in the starting folder although the program works in "data", so its path is
  // taken from where the program was started. No image file may appear here.
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"data", "keys.txt", "shot.png"}));

  const BinaryRun missing = RunBinary("--headless --keys keys.txt nowhere/sun.pgm");
  EXPECT_EQ(missing.exitCode, 1) << "an input that fails, not a wrong use of the options";
  // Compared whole, so nothing else may be printed. The message names the missing folder, not the
  // file in it.
  EXPECT_EQ(missing.err, "korvalumetrika: nowhere: No such file or directory\n");
}

TEST_F(ImportCommandTest, StartedWithAnArchiveFrameTheProgramOpensItsOwnImage) {
  WriteFileBytes("keys.txt", {'{', 'E', 'n', 't', 'e', 'r', '}'});
  const std::string frame = "hmi.Ic_45s.2014.01.01_00_00_45_TAI.continuum.pgm";
  WritePgm("data/" + frame, MakePicture(40, 30, [](int x, int y) { return x + y; }), 255);
  // A decoy: the frame must be imported under its long name, and this file be neither opened in
  // its place nor overwritten.
  WriteFileBytes("data/HMI.VLS", std::vector<std::uint8_t>(261120, 9));  // another frame's short name
  const BinaryRun first = RunBinary("--headless --keys keys.txt data/" + frame);
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(FileText("data/HMI_000045WQXCK4.VLS"), ExpectedVls("data/" + frame, {}, {}));
  EXPECT_TRUE(std::filesystem::exists("data/HMI_000045WQXCK4.DAT")) << "its result file, with its extension";
  EXPECT_EQ(ReadFileBytes("data/HMI.VLS"), std::vector<std::uint8_t>(261120, 9));

  // Its image is there now: it is opened as it is, not imported again.
  WriteFileBytes("data/HMI_000045WQXCK4.VLS", std::vector<std::uint8_t>(261120, 5));
  const BinaryRun second = RunBinary("--headless --keys keys.txt data/" + frame);
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(ReadFileBytes("data/HMI_000045WQXCK4.VLS"), std::vector<std::uint8_t>(261120, 5));
}

TEST_F(ImportCommandTest, AnImageThatCannotBeOpenedIsSaidAndNoWindowStarts) {
  WriteFileBytes("keys.txt", {'{', 'E', 'n', 't', 'e', 'r', '}'});
  WriteFileBytes("data/text.fits", {'n', 'o', '\n'});
  // Nothing stands before the extension, so no image name can be made from it.
  WriteFileBytes("data/.fits", {});
  struct Case {
    int line;
    std::string image;
    int exitCode;
    std::string firstLine;
  };
  // A missing file with a picture extension is a failed input and gives 1; a path without an
  // extension is taken as the name of an image and gives 2 when there is none.
  const Case cases[] = {
      {__LINE__, "data/text.fits", 1, "korvalumetrika: data/text.fits: not a readable FITS file"},
      {__LINE__, "data/none.fits", 1, "korvalumetrika: data/none.fits: No such file or directory"},
      {__LINE__, "data/.fits", 1, "korvalumetrika: data/.fits: the file's name gives no image name"},
      {__LINE__, "data/nothing", 2, "korvalumetrika: no image data/nothing: no file of that name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const BinaryRun run = RunBinary("--headless --keys keys.txt --screenshot shot.png " + c.image);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err.rfind(c.firstLine, 0), 0u) << run.err;
    // The screenshot was asked for, so its absence is the sign that the program stopped before
    // showing a screen.
    EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"data", "keys.txt"})) << "no screen was shown";
  }
}

}  // namespace

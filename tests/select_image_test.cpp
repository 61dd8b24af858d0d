/*
 * Runs the program on scripted keys in a scratch directory and checks which file a typed image
 * name selects, what lands in the image store and how the result file is opened. A test first
 * writes its files, then runs the program, and only afterwards reads the kept pixels, the
 * messages, the application state and the files left behind. Two tests call the name-cutting
 * functions directly, since the file names expected later rest on them. The search order shown
 * here is .VLS, then .PCX, then a file for the general import; a conversion or import leaves a
 * .VLS file that later runs read.
 */
#include "app/select_image.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/image_names.h"
#include "tests/support/screen_pixels.h"
#include "tests/support/store_bytes.h"
#include "tests/support/harness.h"
#include "tests/support/result_file_bytes.h"
#include "tests/support/message_log.h"
#include "tests/support/pcx_writer.h"
#include "tests/support/image_files.h"
#include "image/image_import.h"
#include "image/store_fit.h"
#include "image/store_image_file.h"

namespace {

using Shown = std::vector<std::string>;

// A .VLS image whose every byte is `value`.
std::string UniformVls(char value) { return std::string(261120, value); }

// GoogleTest builds a new fixture for each test, so the kept store starts empty every time.
// Several runs inside one test share the directory, which the PCX and FITS tests need for their
// second run.
class SelectImageTest : public ::testing::Test {
 protected:
  // Runs the program: the title key, then the keys (the first is the name prompt's answer).
  // The image store is kept as it was at the last wait for a key, since the ending releases it.
  ScriptRun Run(const std::string& keys) {
    auto messages = messages_.Observer();
    // Each copy of the store replaces the one before, so after a script that selects two images in
    // turn the pixels seen are those of the later one.
    return RunScript("{Enter}" + keys, [&](headless::WaitKind kind, int ms) {
      messages(kind, ms);
      if (kind == headless::WaitKind::Key) store_ = StoreBytes();
    });
  }

  // The pixel (column, row) of the kept image store.
  int Stored(int column, int row) const {
    // The store is four blocks of 256 x 255 = 65280 bytes: the left and right halves of the upper
    // 255 rows, then those of the lower 255. Columns run 1..512 and rows 1..510, and nothing here
    // checks them. Column 7, row 9 is byte 8 * 256 + 6 = 2054 of block 0; column 257, row 256 is
    // the first byte of block 3, at 195840.
    const int block = (row > 255 ? 2 : 0) + (column > 256 ? 1 : 0);
    return store_[block * 65280 + ((row - 1) % 255) * 256 + (column - 1) % 256];
  }

  ScratchDirectory directory_;
  MessageLog messages_;
  // Empty until a run reaches its first wait for a key, so pixels may be asked for only after a
  // run.
  std::vector<std::uint8_t> store_;
};

TEST(ImageNameTest, TakesTwentyCharactersAndCutsAtTheFirstDot) {
  struct Case {
    int line;
    const char* typed;
    const char* name;
  };
  // With 19 letters the dot is the twentieth character, so it survives the length cut and still
  // ends the name.
  const Case cases[] = {
      {__LINE__, "SUN.VLS", "SUN"},
      {__LINE__, "A.B.C", "A"},
      {__LINE__, ".SUN", ""},
      {__LINE__, "", ""},
      {__LINE__, "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRST"},   // 25 characters keep 20
      {__LINE__, "ABCDEFGHIJKLMNOPQRST.VLS", "ABCDEFGHIJKLMNOPQRST"},    // a dot after them is not seen
      {__LINE__, "ABCDEFGHIJKLMNOPQRS.VLS", "ABCDEFGHIJKLMNOPQRS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ImageNameOf(c.typed), c.name);
  }
}

TEST(ResultFileNameTest, CutsTheExtensionOfLongNames) {
  // The whole file name is held to twenty characters and the extension gives way: 16 letters leave
  // room for .DAT, 17 for .DA, 19 for the bare dot and 20 for nothing.
  EXPECT_EQ(ResultFileNameOf("SUN"), "SUN.DAT");
  EXPECT_EQ(ResultFileNameOf("ABCDEFGHIJKLMNOP"), "ABCDEFGHIJKLMNOP.DAT");
  EXPECT_EQ(ResultFileNameOf("ABCDEFGHIJKLMNOPQ"), "ABCDEFGHIJKLMNOPQ.DA");
  EXPECT_EQ(ResultFileNameOf("ABCDEFGHIJKLMNOPQRS"), "ABCDEFGHIJKLMNOPQRS.");
  EXPECT_EQ(ResultFileNameOf("ABCDEFGHIJKLMNOPQRST"), "ABCDEFGHIJKLMNOPQRST");
}

TEST_F(SelectImageTest, TypedLowerCaseNameWithExtensionSelectsTheImage) {
  directory_.WriteFile("SUN.VLS", UniformVls('\x64'));
  ASSERT_EQ(Run("sun.vls{Enter}").exitCode, 0);
  EXPECT_EQ(App().imageName, "SUN");
  EXPECT_EQ(App().resultFileName, "SUN.DAT");
  EXPECT_TRUE(App().resultFileOpen);
  EXPECT_TRUE(directory_.Exists("SUN.DAT"));
  EXPECT_EQ(directory_.ReadFile("SUN.DAT"), "");
  EXPECT_EQ(Stored(7, 9), 0x64);
  // The store keeps the full byte 0x64 = 100, while the screen shows colour 100 / 16 = 6 over 256
  // columns and 255 rows.
  EXPECT_TRUE(AllColour(3, 3, 258, 257, 0x64 / 16)) << "the image is drawn";
  EXPECT_EQ(TextMismatch(440, 20, "SUN", 15), "");
  EXPECT_EQ(TextMismatch(440, 30, "0 - 255", 15), "");
  EXPECT_EQ(TextMismatch(440, 40, "8,4", 15), "");
  EXPECT_EQ(TextMismatch(440, 80, "  1,  1", 15), "");
  EXPECT_EQ(TextMismatch(440, 90, "512,510", 15), "");
  EXPECT_TRUE(messages_.Shown().empty());
}

TEST_F(SelectImageTest, NamesAreMatchedWithoutRegardToCase) {
  directory_.WriteFile("sun.vls", UniformVls('\x20'));
  // One measurement takes 24 bytes, so the v command brings this file to 48. Had a separate
  // SUN.DAT been created, it would stay at 24.
  directory_.WriteFile("sun.dat", std::string(24, '\0'));
  ASSERT_EQ(Run("SUN{Enter}v").exitCode, 0);
  EXPECT_EQ(Stored(1, 1), 0x20);
  EXPECT_FALSE(directory_.Exists("SUN.DAT")) << "the existing result file is used";
  EXPECT_EQ(directory_.ReadFile("sun.dat").size(), 48u);
}

TEST_F(SelectImageTest, NamesThatFindNoFileKeepThePreviousImage) {
  directory_.WriteFile("A.VLS", UniformVls('\x10'));
  ASSERT_EQ(mkdir((directory_.Path() + "/SUB").c_str(), 0755), 0);
  // This file really exists, so sub/b is refused for being a path and not because nothing is
  // there. A* and ? would likewise match A.VLS if patterns were expanded.
  directory_.WriteFile("SUB/B.VLS", UniformVls('\x30'));
  // Empty, a leading dot, a missing name, a path and a pattern all find nothing.
  ASSERT_EQ(Run("a{Enter}n{Enter}n.A{Enter}nB{Enter}nsub/b{Enter}nA*{Enter}n?{Enter}v").exitCode, 0);
  EXPECT_EQ(messages_.Shown(), Shown(6, "!! Neznamy subor !!/1000"));
  EXPECT_EQ(App().resultFileName, "A.DAT");
  EXPECT_EQ(TextMismatch(440, 20, "A", 15), "") << "the panel keeps the previous name";
  EXPECT_EQ(Stored(1, 1), 0x10);
  EXPECT_EQ(directory_.ReadFile("A.DAT").size(), 24u) << "the count went to the previous image";
}

TEST_F(SelectImageTest, VlsFileTakesPrecedenceOverPcxFile) {
  directory_.WriteFile("SUN.VLS", UniformVls('\x05'));
  directory_.WriteFile("SUN.PCX", PcxFile(TestPicture(20, 10)));
  ASSERT_EQ(Run("SUN{Enter}").exitCode, 0);
  EXPECT_EQ(Stored(1, 1), 5);
  EXPECT_EQ(directory_.ReadFile("SUN.VLS"), UniformVls('\x05')) << "the PCX file was not converted";
}

TEST_F(SelectImageTest, PcxFileIsConvertedOnceAndTheVlsFileReadAfterwards) {
  const PixelRows picture = TestPicture(40, 30);
  directory_.WriteFile("sun.pcx", PcxFile(picture));
  ASSERT_EQ(Run("sun{Enter}").exitCode, 0);
  ASSERT_TRUE(directory_.Exists("SUN.VLS"));
  EXPECT_EQ(directory_.ReadFile("SUN.VLS").size(), 261120u);
  EXPECT_EQ(directory_.ReadFile("SUN.DAT"), "");
  // The picture is indexed from 0 by row and then column, the store from 1 by column and then row,
  // so both sides name the same pixel. Column 41 lies just beyond the 40 columns of the picture
  // and holds 0.
  EXPECT_EQ(Stored(40, 30), picture[29][39]);
  EXPECT_EQ(Stored(41, 30), 0);

  // With the PCX file gone, the second run can get these pixels only from the SUN.VLS written by
  // the first.
  std::remove("sun.pcx");
  ASSERT_EQ(Run("sun{Enter}").exitCode, 0);
  EXPECT_EQ(Stored(40, 30), picture[29][39]) << "read from SUN.VLS";
  EXPECT_TRUE(messages_.Shown().empty());
}

TEST_F(SelectImageTest, ExistingResultFileIsOpenedAtItsLastWholeRecord) {
  directory_.WriteFile("SUN.VLS", UniformVls('\x40'));
  // A measurement (rasters 8 and 4, counts 2 and 3), then a cut-short record.
  const std::string measurement = ResultFileBytes({{std::log(8.0), std::log(2.0)}, {std::log(4.0), std::log(3.0)}});
  // The extra byte makes the file 25 bytes long. Writing resumes at byte 24 and replaces it;
  // appending at the very end would give 49 bytes.
  directory_.WriteFile("SUN.DAT", measurement + '\x01');
  ASSERT_EQ(Run("SUN{Enter}v").exitCode, 0);
  const std::string dat = directory_.ReadFile("SUN.DAT");
  ASSERT_EQ(dat.size(), 48u) << "the two records start at byte 24";
  EXPECT_EQ(dat.substr(0, 24), measurement);
  EXPECT_EQ(static_cast<unsigned char>(dat[24]), 0x82) << "ln 8 = 2.079... has the exponent 129 + 1";
}

TEST_F(SelectImageTest, SelectingTheCurrentImageAgainLosesNoRecord) {
  directory_.WriteFile("SUN.VLS", UniformVls('\x40'));
  // The second selection names the image whose result file already holds a new measurement.
  // Starting that file afresh would leave 24 bytes instead of 48.
  ASSERT_EQ(Run("SUN{Enter}vnSUN{Enter}vq").exitCode, 0);
  EXPECT_EQ(directory_.ReadFile("SUN.DAT").size(), 48u);
}

TEST_F(SelectImageTest, LongNamesGiveTheCutResultFileNames) {
  directory_.WriteFile("ABCDEFGHIJKLMNOPQ.VLS", UniformVls('\x40'));
  directory_.WriteFile("ABCDEFGHIJKLMNOPQRST.VLS", UniformVls('\x40'));
  ASSERT_EQ(Run("abcdefghijklmnopq{Enter}vnabcdefghijklmnopqrstuvwxy{Enter}v").exitCode, 0);
  EXPECT_EQ(directory_.ReadFile("ABCDEFGHIJKLMNOPQ.DA").size(), 24u);
  EXPECT_EQ(directory_.ReadFile("ABCDEFGHIJKLMNOPQRST").size(), 24u);
}

TEST_F(SelectImageTest, DirectoryNamedLikeTheImageEndsWithARuntimeError) {
  ASSERT_EQ(mkdir((directory_.Path() + "/X.VLS").c_str(), 0755), 0);
  const ScriptRun run = Run("x{Enter}");
  // The system's error number is itself the exit code and also appears in the first console line.
  EXPECT_EQ(run.exitCode, EISDIR);
  EXPECT_EQ(run.consoleLines.substr(0, run.consoleLines.find('\n')), "Runtime error " + std::to_string(EISDIR));
  EXPECT_FALSE(App().resultFileOpen);
}

// --- Image files of the general import ---

// The .VLS bytes the import makes of an image file: its picture brought into the store.
std::string ImportedVls(const std::string& file) {
  const Outcome<ImportedImage> read = ReadGreyImage(file, {});
  // An ASSERT would need a function returning void, so the failure is only recorded here and the
  // next line returns before a failed outcome is dereferenced.
  EXPECT_TRUE(static_cast<bool>(read)) << read.reason();
  if (!read) return {};
  const std::vector<std::uint8_t> vls = VlsBytesOf(FitToStore(read->grey, {})->grey);
  return {vls.begin(), vls.end()};
}

TEST_F(SelectImageTest, WithOnlyAFitsFileTheNameSelectsItsImportOnce) {
  const std::optional<std::string> python = PythonWithAstropy();
  if (!python) GTEST_SKIP() << "needs astropy (python3-astropy, scripts/install-deps.sh)";
  // As the solar archives serve it: compressed in the first extension, larger than the store.
  ASSERT_TRUE(CommandSucceeds("cd " + directory_.Path() + " && " + *python +
                              " -c \"import numpy as np; from astropy.io import fits; y, x = np.mgrid[0:1100, 0:1030]; "
                              "fits.HDUList([fits.PrimaryHDU(), fits.CompImageHDU(((x * 7 + y * 3) % 4000).astype(np.int16))])"
                              ".writeto('Sun.fits')\""));
  ASSERT_EQ(Run("sun{Enter}").exitCode, 0);
  EXPECT_TRUE(messages_.Shown().empty());
  EXPECT_TRUE(App().resultFileOpen);
  EXPECT_EQ(App().imageName, "SUN");
  // The expected bytes come from calling the import functions directly, so the run is compared
  // with them and not with fixed data.
  const std::string vls = ImportedVls(directory_.Path() + "/Sun.fits");
  EXPECT_EQ(directory_.ReadFile("SUN.VLS"), vls);
  EXPECT_EQ(std::string(store_.begin(), store_.end()), vls) << "the store holds the import";
  EXPECT_EQ(directory_.ReadFile("SUN.DAT"), "");

  // Later selections read SUN.VLS.
  directory_.WriteFile("Sun.fits", "no longer an image");
  ASSERT_EQ(Run("sun{Enter}").exitCode, 0);
  EXPECT_EQ(std::string(store_.begin(), store_.end()), vls);
}

TEST_F(SelectImageTest, TheWaitTextStandsOnTheStatusLineWhileAnImageFileIsRead) {
  WritePgm(directory_.Path() + "/SUN.pgm", MakePicture(40, 30, [](int x, int y) { return x * 1000 + y; }), 65535);
  // The status line at every present: whether it holds the wait text, or is blank.
  std::vector<std::string> statusAtPresents;
  // Called at every present, because the wait text has gone again by the next wait for a key and a
  // check made only there would miss it.
  const auto status = [&] {
    if (TextMismatch(450, 370, "** CAKAJTE **", 15).empty()) return statusAtPresents.push_back("wait text");
    statusAtPresents.push_back(AllColour(450, 370, 639, 377, 0) ? "blank" : "other");
  };
  std::string statusAtLastKey;
  const ScriptRun run = RunScript(
      "{Enter}sun{Enter}",
      [&](headless::WaitKind kind, int) {
        if (kind == headless::WaitKind::Key) statusAtLastKey = AllColour(450, 370, 639, 377, 0) ? "blank" : "not blank";
      },
      status);
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_TRUE(App().resultFileOpen);
  EXPECT_NE(std::find(statusAtPresents.begin(), statusAtPresents.end(), "wait text"), statusAtPresents.end())
      << "the file is read while the wait text shows";
  EXPECT_EQ(statusAtLastKey, "blank") << "the wait text is gone once the image is selected";
}

TEST_F(SelectImageTest, ThePcxFileComesBeforeAnImageFileOfTheName) {
  const PixelRows picture = TestPicture(20, 10);
  directory_.WriteFile("SUN.PCX", PcxFile(picture));
  directory_.WriteFile("SUN.png", "not looked at");
  ASSERT_EQ(Run("sun{Enter}").exitCode, 0);
  EXPECT_EQ(Stored(20, 10), picture[9][19]);
}

TEST_F(SelectImageTest, AnImageFileTheImportCannotReadIsRefusedAndChangesNothing) {
  directory_.WriteFile("A.VLS", UniformVls('\x10'));
  directory_.WriteFile("SUN.fits", "a text file, not a FITS file\n");
  ASSERT_EQ(Run("a{Enter}nsun{Enter}").exitCode, 0);
  EXPECT_EQ(messages_.Shown(), Shown{"!! Zly format obrazu !!/1000"});
  EXPECT_FALSE(directory_.Exists("SUN.VLS"));
  EXPECT_FALSE(directory_.Exists("SUN.DAT"));
  EXPECT_EQ(App().resultFileName, "A.DAT") << "the previous image stays current";
  EXPECT_EQ(Stored(1, 1), 0x10);
}

}  // namespace

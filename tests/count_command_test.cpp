// The count command against the window program's V on the same image, window, region and
// rasters, and the command-line behaviour of count and dat as a user meets it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "cli/output_text.h"
#include "core/result_records.h"
#include "tests/support/binary_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/harness.h"
#include "tests/support/image_files.h"
#include "tests/support/pcx_writer.h"

namespace {

namespace fs = std::filesystem;

// A file that can't be read becomes empty text instead of an error. Two missing files therefore
// compare equal, which is why ExpectSameResultFile checks the size as well as the equality.
std::string FileBytes(const fs::path& path) { return ReadWholeFile(path.string()).value_or(""); }

// The keys that move the cross-hair from one pixel to another: ten at a time with Home, End,
// PageUp and PageDown, the rest with the arrows.
std::string CursorKeys(int fromX, int fromY, int toX, int toY) {
  std::string keys;
  // A count of 0 adds nothing, so CursorKeys can call this for both the tens and the rest without
  // testing either.
  const auto repeat = [&](int times, const char* key) {
    for (int k = 0; k < times; ++k) keys += key;
  };
  const int dx = toX - fromX, dy = toY - fromY;
  // The absolute value is taken before dividing, so tens and units both stay non-negative and only
  // the sign of the difference picks the key. From x 256 to 300 the difference is 44: four End and
  // four Right. From 256 to 37 it is -219: 21 Home and nine Left.
  repeat(std::abs(dx) / 10, dx > 0 ? "{End}" : "{Home}");
  repeat(std::abs(dx) % 10, dx > 0 ? "{Right}" : "{Left}");
  repeat(std::abs(dy) / 10, dy > 0 ? "{PgDn}" : "{PgUp}");
  repeat(std::abs(dy) % 10, dy > 0 ? "{Down}" : "{Up}");
  return keys;
}

// One measurement for both programs. The window and the region include both of their ends, and
// pixels are numbered from 1. raster1 is typed first and its count is compared first, so the order
// of the two rasters matters.
struct Measurement {
  int low, high;
  int x1, y1, x2, y2;
  int raster1, raster2;
};

// One whole session of the window program: the image selected at the first prompt, the filter
// set with F, the region marked with O, the rasters given with R, then V.
std::string SessionKeys(const std::string& image, const Measurement& m) {
  // The cross-hair moves are relative, so these must equal the place where the program puts it
  // when O begins. A wrong start would shift the marked corner by the same amount, and the region
  // checks in MeasureBoth would stop the test.
  constexpr int kCursorStartX = 256, kCursorStartY = 255;
  // The keys of the second corner start from the first one, because Enter marks a corner and
  // leaves the cross-hair there. F and R each ask for two numbers, and each number needs its own
  // Enter. V comes last, since it measures with whatever has been set by then.
  return "{Enter}" + image + "{Enter}" + "f" + std::to_string(m.low) + "{Enter}" + std::to_string(m.high) + "{Enter}" +
         "o" + CursorKeys(kCursorStartX, kCursorStartY, m.x1, m.y1) + "{Enter}" + CursorKeys(m.x1, m.y1, m.x2, m.y2) +
         "{Enter}" + "r" + std::to_string(m.raster1) + "{Enter}" + std::to_string(m.raster2) + "{Enter}" + "v";
}

// The value after `key` in the JSON text, from `from` on, and the place after it.
double JsonValueAfter(const std::string& json, const std::string& key, std::size_t* from) {
  // The search text holds the closing quote, the colon and one space, so "n" does not stop at
  // "n_min". It also ties the tests to this exact spacing in the JSON.
  const std::size_t at = json.find("\"" + key + "\": ", *from);
  EXPECT_NE(at, std::string::npos) << key << " in " << json;
  // An ASSERT cannot be used in a function that returns a value, so a missing key is reported
  // above and NaN is returned. NaN equals nothing, so the caller's comparison fails too.
  if (at == std::string::npos) return NAN;
  *from = at + key.size() + 4;
  // The 4 skips the two quotes, the colon and the space, which leaves `*from` on the first
  // character of the value. strtod reads up to the comma or bracket after the number. The next
  // call searches on from there, so asking for the same key again finds its next occurrence.
  return std::strtod(json.c_str() + *from, nullptr);
}

// A test's own folders: one where the window program measures, one where count does, each
// with the same image files.
class CountEqualsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(windowFolder_);
    fs::create_directories(countFolder_);
  }

  // Puts the file in both folders.
  void AddImageFile(const std::string& name, const std::string& bytes) {
    // Each stream is a temporary that ends with its statement, so the file is flushed and closed
    // before either program opens it.
    for (const fs::path& folder : {windowFolder_, countFolder_}) std::ofstream(folder / name, std::ios::binary) << bytes;
  }

  // Measures with V in the window program's folder and with count in the other, and checks
  // that both found the same counts and dimension.
  void MeasureBoth(const std::string& image, const Measurement& m) {
    SCOPED_TRACE(testing::Message() << image << " window " << m.low << ".." << m.high << " region " << m.x1 << ","
                                    << m.y1 << "-" << m.x2 << "," << m.y2 << " rasters " << m.raster1 << "/"
                                    << m.raster2);
    {
      // The window program reads and writes in the current folder, which belongs to the whole test
      // process. The folder is put back before the ASSERT, because a failing ASSERT leaves the
      // function at once and would strand the following measurements in the wrong place.
      const fs::path previous = fs::current_path();
      fs::current_path(windowFolder_);
      const ScriptRun run = RunScript(SessionKeys(image, m));
      fs::current_path(previous);
      ASSERT_EQ(run.exitCode, 0) << run.consoleLines;
    }
    // RunScript runs the program inside this process, so its state can still be read here after it
    // has ended. These checks prove that the typed keys set the intended region and raster.
    // Without them a slip in the keys would look like a wrong count.
    const AppState& app = App();
    ASSERT_EQ(app.regionX1, m.x1);
    ASSERT_EQ(app.regionY2, m.y2);
    ASSERT_EQ(app.raster1, m.raster1);
    const std::string region =
        std::to_string(m.x1) + "," + std::to_string(m.y1) + "," + std::to_string(m.x2) + "," + std::to_string(m.y2);
    // The grid has to be named, because count uses the covering grid by default while V counts on
    // the seed grid. With --append count writes its records too, so that the two result files can
    // be compared at the end.
    const BinaryRun count = RunBinary(countFolder_, {"count", image, "--window", std::to_string(m.low) + "," + std::to_string(m.high),
                                                     "--region", region, "--rasters",
                                                     std::to_string(m.raster1) + "," + std::to_string(m.raster2),
                                                     "--grid", "seed", "--format", "json", "--append"});
    ASSERT_EQ(count.exitCode, 0) << count.err;
    // One position serves all the searches: the first "n" belongs to raster1, the next one to
    // raster2, and "d_pair" is looked for after both. Changing the order of these calls would read
    // the wrong entries.
    std::size_t at = 0;
    EXPECT_EQ(JsonValueAfter(count.out, "n", &at), app.count1);
    EXPECT_EQ(JsonValueAfter(count.out, "n", &at), app.count2);
    // The dimension comes from the logarithms of both counts, so with a count of 0 there is
    // nothing to compare.
    if (app.count1 > 0 && app.count2 > 0) {
      EXPECT_EQ(JsonValueAfter(count.out, "d_pair", &at), app.dimension) << "the same double, to the last bit";
    }
    // The condition adds 1 or 0. Only a measurement with both counts above 0 leaves records, and
    // ExpectSameResultFile derives the expected file size from this sum.
    measured_ += app.count1 > 0 && app.count2 > 0;
  }

  // Call this after the last MeasureBoth. Each measurement with two positive counts adds 24 bytes,
  // so the size check catches a record that is missing from both files alike. The contents are
  // compared inside EXPECT_TRUE, so that a failure does not print binary data.
  void ExpectSameResultFile(const std::string& name) {
    const std::string windowRecords = FileBytes(windowFolder_ / name), countRecords = FileBytes(countFolder_ / name);
    EXPECT_EQ(windowRecords.size(), static_cast<std::size_t>(measured_) * 24);
    EXPECT_TRUE(windowRecords == countRecords) << "the result files differ";
  }

  // This must stay declared before the two folders, since members are initialised in the order of
  // declaration and both paths are built from it.
  ScratchDirectory scratch_;
  fs::path windowFolder_ = fs::path(scratch_.Path()) / "window", countFolder_ = fs::path(scratch_.Path()) / "count";
  int measured_ = 0;
};

// All the cases append to one result file per folder, so the comparison at the end covers the
// order of the records as well as their values.
TEST_F(CountEqualsWindowTest, OnTheTestImage) {
  {
    // The window program draws the test image itself with T, which works without a selected image:
    // the first Enter passes the title and the second gives an empty name.
    const fs::path previous = fs::current_path();
    fs::current_path(windowFolder_);
    ASSERT_EQ(RunScript("{Enter}{Enter}t").exitCode, 0);
    fs::current_path(previous);
  }
  // The bytes are read into a string before AddImageFile begins. That order matters, because
  // AddImageFile opens the same file in the window folder for writing, which empties it first.
  AddImageFile("vlastny.VLS", FileBytes(windowFolder_ / "vlastny.VLS"));
  // On the seed grid the number of boxes along a side is the corner difference over the raster,
  // rounded. Raster 6 over columns 1 to 100 gives 17 boxes, which end at column 102. In the last
  // case raster 16 over columns 100 to 101 gives 1 / 16, rounded to 0 boxes, so the first count is
  // 0 and no record is due.
  const Measurement cases[] = {
      {0, 255, 1, 1, 512, 510, 8, 4},      // the start values
      {250, 254, 1, 1, 512, 510, 8, 4},    // a sparse window: not every box is occupied
      {250, 254, 37, 12, 300, 401, 32, 16},
      {200, 203, 1, 1, 100, 100, 6, 3},    // 99 / 6 = 16.5 rounds up: boxes reach past the region
      {250, 254, 1, 1, 512, 510, 2, 1},
      {252, 254, 490, 480, 512, 510, 7, 2},  // boxes reaching past the image
      {255, 255, 1, 1, 512, 510, 8, 4},    // nothing in the window: no record
      {240, 254, 100, 100, 101, 140, 16, 1},
  };
  for (const Measurement& m : cases) MeasureBoth("vlastny", m);
  ExpectSameResultFile("VLASTNY.DAT");
}

// ImageMagick's built-in photograph, in grey at the store's size, as a PCX file: a real
// picture with smooth areas and edges.
TEST_F(CountEqualsWindowTest, OnARealPhotograph) {
  const fs::path raw = fs::path(scratch_.Path()) / "rose.gray";
  // The exclamation mark makes ImageMagick take the size exactly, without keeping the proportions.
  // The gray format has no header, just one byte per pixel row by row, so the position of a pixel
  // follows from its column and row alone.
  const std::string convert = "convert rose: -colorspace gray -resize '512x510!' -depth 8 gray:" + raw.string() + " 2>&1";
  ASSERT_EQ(std::system(convert.c_str()), 0) << "ImageMagick's convert is needed: " << convert;
  const std::string pixels = FileBytes(raw);
  // The loop below indexes up to the last of these 261120 bytes, so a file of another size has to
  // stop the test here.
  ASSERT_EQ(pixels.size(), 512u * 510u);
  PixelRows rows(510, std::vector<std::uint8_t>(512));
  for (int y = 0; y < 510; ++y)
    for (int x = 0; x < 512; ++x) rows[y][x] = static_cast<std::uint8_t>(pixels[static_cast<std::size_t>(y) * 512 + x]);
  AddImageFile("ROSE.PCX", PcxFile(rows));
  // In the last case raster 256 fits 287 / 256 and 193 / 256, both rounded to 1, so there is one
  // box, reaching down to row 262 though the region ends at row 200. Raster 100 gives 3 columns
  // and 2 rows of boxes.
  const Measurement cases[] = {
      {0, 90, 1, 1, 512, 510, 8, 4},
      {0, 90, 1, 1, 512, 510, 32, 16},
      {120, 200, 50, 40, 470, 500, 16, 8},
      {0, 60, 1, 1, 512, 510, 2, 1},
      {100, 110, 200, 150, 260, 300, 5, 2},
      {0, 255, 13, 7, 300, 200, 256, 100},  // rasters beyond the region
  };
  for (const Measurement& m : cases) MeasureBoth("rose", m);
  ExpectSameResultFile("ROSE.DAT");
}

}  // namespace

namespace {

// A folder with a few small images: a grey PGM spot, a PNG square and a text file that calls
// itself FITS.
class CountCommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The spot is a disc of brightness 200 on a ground of 10, so the window 100..255 used by many
    // tests selects the disc alone. Counted from 1, it covers columns 12 to 30 and rows 7 to 25.
    // The expected edge warning further down depends on this place and size.
    std::string pgm = "P5\n40 30\n255\n";
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) pgm += static_cast<char>((x - 20) * (x - 20) + (y - 15) * (y - 15) < 100 ? 200 : 10);
    scratch_.WriteFile("spot.pgm", pgm);
    // The extension promises FITS while the content is plain text, which gives the tests an image
    // that exists but cannot be read.
    scratch_.WriteFile("notes.fits", "this is no FITS file\n");
  }

  std::string Folder() const { return scratch_.Path(); }

  ScratchDirectory scratch_;
};

// Without a line break the search gives npos and substr returns the whole text, so empty output
// gives an empty first line.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST_F(CountCommandLineTest, ExitCodesAndMessagesNameWhatIsWrong) {
  // The exit codes checked here fall into three groups: 0 for success, 2 for a command line that
  // makes no sense, and 1 for a sensible request that fails on its image or file.
  struct Case {
    int line;
    std::vector<std::string> arguments;
    int exitCode;
    std::string firstErrorLine;  // empty: nothing on standard error
    std::string outputStart;
  };
  const Case cases[] = {
      {__LINE__, {"count", "--help"}, 0, "", "usage: korvalumetrika count IMAGE... [options]"},
      {__LINE__, {"dat", "--help"}, 0, "", "usage: korvalumetrika dat FILE.DAT [--format text|csv|json]"},
      {__LINE__, {"count"}, 2, "korvalumetrika count: no IMAGE given", ""},
      {__LINE__, {"count", "spot.pgm", "--bogus"}, 2, "korvalumetrika count: unknown option --bogus", ""},
      {__LINE__, {"count", "spot.pgm", "--rasters", "0"}, 2, "korvalumetrika count: --rasters 0: 0 is out of the range 1..32768", ""},
      {__LINE__, {"count", "missing"}, 1,
       "korvalumetrika count: missing: no such image (no file of that path, nor NAME.VLS, NAME.PCX or NAME with an image "
       "extension)",
       ""},
      {__LINE__, {"count", "spot.pgm", "--region", "1,1,41,30"}, 1,
       "korvalumetrika count: spot.pgm: the region 1,1,41,30 reaches beyond the image of 40 x 30 pixels", ""},
      {__LINE__, {"count", "spot", "--window", "100,255"}, 0, "", "spot: window 100..255, region 1,1-40,30, covering grid"},
      // A file name is that file, in any letter case, and never another file of the image's name.
      {__LINE__, {"count", "SPOT.PGM", "--grid", "seed"}, 0, "", "SPOT.PGM: window 0..255, region 1,1-40,30, seed grid"},
      {__LINE__, {"count", "spot.png"}, 1, "korvalumetrika count: spot.png: no such file", ""},
      {__LINE__, {"dat"}, 2, "korvalumetrika dat: no FILE.DAT given", ""},
      {__LINE__, {"dat", "a.DAT", "b.DAT"}, 2, "korvalumetrika dat: give one FILE.DAT, not 2", ""},
      {__LINE__, {"dat", "--format", "xml", "a.DAT"}, 2, "korvalumetrika dat: --format xml: the formats are text, csv and json", ""},
      {__LINE__, {"dat", "missing.DAT"}, 1, "korvalumetrika dat: missing.DAT: No such file or directory", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const BinaryRun run = RunBinary(Folder(), c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(FirstLine(run.err), c.firstErrorLine);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix. An empty outputStart matches any output, so those cases say nothing about standard
    // output.
    EXPECT_EQ(run.out.rfind(c.outputStart, 0), 0u) << run.out;
    if (c.exitCode == 2) {
      EXPECT_NE(run.err.find("Try 'korvalumetrika "), std::string::npos) << "where the help is";
    }
  }
}

TEST_F(CountCommandLineTest, TheProgramsHelpListsTheCommands) {
  const BinaryRun run = RunBinary(Folder(), {"--help"});
  EXPECT_EQ(run.exitCode, 0);
  // The line break and the two spaces tie each command to the start of a line in the list, so a
  // mention in running text would not pass.
  for (const char* command : {"\n  count IMAGE... [options]", "\n  dat FILE.DAT", "\n  plot FILE.DAT -o FILE.png"})
    EXPECT_NE(run.out.find(command), std::string::npos) << command << " in " << run.out;
}

TEST_F(CountCommandLineTest, AFailedImageIsReportedAndTheOthersGoOnInTheirOrder) {
  // With three jobs the images may finish in any order, yet the output must follow the command
  // line. The two bad images stand between the two good ones, so a failure that ended the run
  // early would lose the last one.
  const BinaryRun run = RunBinary(Folder(), {"count", "spot.pgm", "notes.fits", "missing", "spot", "--format", "csv",
                                             "--window", "100,255", "--jobs", "3"});
  EXPECT_EQ(run.exitCode, 1);
  std::istringstream lines(run.out);
  std::vector<std::string> images;
  // Only the text before the first comma is kept. The header gives "image", and each measured
  // image appears twice because there is one row per raster and two rasters by default.
  for (std::string line; std::getline(lines, line);) images.push_back(line.substr(0, line.find(',')));
  EXPECT_EQ(images, (std::vector<std::string>{"image", "spot.pgm", "spot.pgm", "spot", "spot"}));
  std::istringstream errors(run.err);
  std::vector<std::string> failed;
  // "korvalumetrika count:" has its own colon at position 20, and the image name starts at 22.
  // Searching from 22 therefore cuts at the colon after the name and leaves the reason for the
  // failure out of the comparison.
  for (std::string line; std::getline(errors, line);) failed.push_back(line.substr(0, line.find(':', 22)));
  EXPECT_EQ(failed, (std::vector<std::string>{"korvalumetrika count: notes.fits", "korvalumetrika count: missing"})) << run.err;
}

TEST_F(CountCommandLineTest, CsvWithoutHeaderConcatenatesAndJsonIsOneDocument) {
  const BinaryRun first = RunBinary(Folder(), {"count", "spot.pgm", "--format", "csv", "--origins", "all"});
  const BinaryRun second = RunBinary(Folder(), {"count", "spot.pgm", "--format", "csv", "--origins", "all", "--no-header"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(FirstLine(first.out),
            "image,grid,scale,window_kind,window_lo,window_hi,measure,x1,y1,x2,y2,n_undefined,date_obs,telescope,"
            "instrument,wavelength,bunit,cdelt1,cdelt2,hpc_x,hpc_y,hgs_lon,hgs_lat,mu,origins,raster,r_arcsec,r_mm,ln_r,"
            "n,ln_n,n_min,n_mean,n_sd,n_max,d_pair,fit_points,d,d_se,r2,s,intercept,d_origins,d_mean,d_sd,d_min,d_max,"
            "version,grid_corner,track_lon,track_lat,track_dx,track_dy,mu_plane,warnings,fit_lo,fit_hi,d_ci_lo,d_ci_hi,hdu,"
            "extname");
  EXPECT_EQ(first.out.substr(first.out.find('\n') + 1), second.out) << "the same rows, without the header";

  // The image that fails stands between two good ones, so the array must close up around it, with
  // no empty element or stray comma.
  const BinaryRun json = RunBinary(Folder(), {"count", "spot.pgm", "missing", "spot", "--format", "json", "--origins", "5"});
  EXPECT_EQ(json.exitCode, 1);
  const fs::path document = fs::path(Folder()) / "out.json";
  std::ofstream(document) << json.out;
  // A failed assert or a JSON error makes python3 exit with a code other than 0, which the test
  // sees through std::system. The script sits in single quotes for the shell, so it may contain
  // only double quotes itself.
  const std::string check = "python3 -c 'import json,sys; d = json.load(open(sys.argv[1])); "
                            "assert [i[\"image\"] for i in d] == [\"spot.pgm\", \"spot\"]; "
                            "assert d[0][\"origins\"] == 5 and len(d[0][\"rasters\"]) == 2' " + document.string();
  EXPECT_EQ(std::system(check.c_str()), 0) << json.out;
}

TEST_F(CountCommandLineTest, AppendWritesTheImagesResultFileAndDatListsItWithATornTail) {
  // Three rasters make two neighbouring pairs, and each pair is stored as two records of 12 bytes.
  // Raster 8 is therefore written twice, as the end of one pair and the start of the next, which
  // is why the rows checked below read 16, 8, 8, 4.
  const BinaryRun count = RunBinary(Folder(), {"count", "spot", "--window", "100,255", "--rasters", "16,8,4", "--append"});
  ASSERT_EQ(count.exitCode, 0) << count.err;
  const std::string records = FileBytes(fs::path(Folder()) / "SPOT.DAT");
  EXPECT_EQ(records.size(), 2u * 24) << "a pair for 16/8 and one for 8/4";
  // Four bytes are less than one record, as if writing had been cut off. The listing must still
  // show the four whole records and exit with 0.
  std::ofstream(fs::path(Folder()) / "SPOT.DAT", std::ios::app | std::ios::binary) << "torn";

  const BinaryRun dat = RunBinary(Folder(), {"dat", "SPOT.DAT", "--format", "csv"});
  EXPECT_EQ(dat.exitCode, 0);
  std::istringstream lines(dat.out);
  std::vector<std::string> rows;
  // The first two fields are dropped and the rest kept, so each row begins with r and the header
  // becomes "r,n".
  for (std::string line; std::getline(lines, line);) rows.push_back(line.substr(line.find(',', line.find(',') + 1) + 1));
  ASSERT_EQ(rows.size(), 5u) << dat.out;
  EXPECT_EQ(rows[0], "r,n");
  EXPECT_EQ(rows[1].substr(0, 3), "16,");
  EXPECT_EQ(rows[2].substr(0, 2), "8,");
  EXPECT_EQ(rows[3].substr(0, 2), "8,");
  EXPECT_EQ(rows[4].substr(0, 2), "4,");
  EXPECT_EQ(dat.err,
            "korvalumetrika dat: SPOT.DAT: the last 4 bytes make no whole record (a record cut short); 4 whole records "
            "listed\n");
  const BinaryRun json = RunBinary(Folder(), {"dat", "SPOT.DAT", "--format", "json"});
  EXPECT_NE(json.out.find("\"torn_bytes\": 4}"), std::string::npos) << json.out;
}

// A file of another origin may hold logarithms whose exponential no double holds: r or n is
// then left empty (null in JSON), and the JSON stays a valid document.
TEST_F(CountCommandLineTest, DatLeavesEmptyAnExponentialTooLargeForANumber) {
  std::string bytes;
  // After a measured pair, so that the file is a result file whose other records are damaged.
  for (const ResultRecord& record : {ResultRecord{std::log(8.0), std::log(1000.0)}, ResultRecord{std::log(4.0), std::log(3000.0)},
                                     ResultRecord{1000, 2}, ResultRecord{std::log(8.0), -800}}) {
    // The records go through the program's own encoder, so that the file differs from a real one
    // in its values and not in its layout.
    const ResultRecordBytes encoded = EncodeResultRecord(record);
    bytes.append(encoded.begin(), encoded.end());
  }
  scratch_.WriteFile("HUGE.DAT", bytes);
  const BinaryRun csv = RunBinary(Folder(), {"dat", "HUGE.DAT", "--format", "csv"});
  EXPECT_EQ(csv.exitCode, 0) << csv.err;
  std::istringstream lines(csv.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line.substr(line.find(',', line.find(',') + 1) + 1));
  // A double can hold exponentials up to about e to the 709. So e to the 1000 leaves r empty,
  // while n beside it is e squared, 7.39, shown as 7. In the last record e to the -800 is too
  // small for a double and becomes 0, which is a number and is shown as one.
  EXPECT_EQ(rows, (std::vector<std::string>{"r,n", "8,1000", "4,3000", ",7", "8,0"})) << csv.out;

  const BinaryRun json = RunBinary(Folder(), {"dat", "HUGE.DAT", "--format", "json"});
  EXPECT_EQ(json.exitCode, 0) << json.err;
  const fs::path document = fs::path(Folder()) / "huge.json";
  std::ofstream(document) << json.out;
  // JSON null arrives in Python as None, so this tells an empty r from a 0.
  const std::string check = "python3 -c 'import json,sys; d = json.load(open(sys.argv[1]))[\"records\"]; "
                            "assert [(r[\"r\"], r[\"n\"]) for r in d] == [(8, 1000), (4, 3000), (None, 7), (8, 0)], d' " + document.string();
  EXPECT_EQ(std::system(check.c_str()), 0) << json.out;

  const BinaryRun text = RunBinary(Folder(), {"dat", "HUGE.DAT"});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("         -           7\n"), std::string::npos) << text.out;
}

TEST_F(CountCommandLineTest, AnAppendThatFailsIsReportedAfterTheResults) {
  // A folder with the name of the result file cannot be opened for writing, which makes the append
  // fail while the measurement itself works.
  fs::create_directory(fs::path(Folder()) / "SPOT.DAT");
  const BinaryRun run = RunBinary(Folder(), {"count", "spot.pgm", "--window", "100,255", "--append"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out.rfind("spot.pgm: window 100..255", 0), 0u) << "the measurement is still shown";
  EXPECT_EQ(run.err.rfind("korvalumetrika count: spot.pgm: the records could not be appended: ", 0), 0u) << run.err;
}

TEST_F(CountCommandLineTest, PlotWritesTheFitAsAPicture) {
  const BinaryRun run = RunBinary(Folder(), {"count", "spot.pgm", "--window", "100,255", "--rasters", "8,4,2,1",
                                             "--origins", "all", "--plot", "fit.png"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string png = FileBytes(fs::path(Folder()) / "fit.png");
  // The height is read from bytes 20 to 23, so the file must be at least this long before be32 may
  // index it.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  // PNG stores its numbers with the highest byte first: after the 8-byte signature and the length
  // and type of the first chunk, the width is at 16 and the height at 20. The casts matter where
  // char is signed: 640 is the bytes 0, 0, 2, 128, and a 128 read as negative would set all the
  // higher bits.
  const auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 640);
  EXPECT_EQ(be32(20), 480);
  const BinaryRun unwritable = RunBinary(Folder(), {"count", "spot.pgm", "--plot", "no/such/folder/fit.png"});
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_EQ(unwritable.err, "korvalumetrika count: no/such/folder/fit.png: No such file or directory\n");
}

}  // namespace

namespace {

// Grey pictures written as the files count reads, and the covering grid counted literally.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // row by row from the top
  // Columns and rows are numbered from 1, as in the program's regions, so (1, 1) is index 0 and
  // (2, 5) in a picture 6 wide is index 25. Nothing checks the range, and the caller must stay
  // inside the picture.
  int At(int column, int row) const { return pixels[static_cast<std::size_t>((row - 1) * width + column - 1)]; }
  void Set(int column, int row, int value) {
    pixels[static_cast<std::size_t>((row - 1) * width + column - 1)] = static_cast<std::uint8_t>(value);
  }
};

Picture Filled(int width, int height, int value) {
  return {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, static_cast<std::uint8_t>(value))};
}

std::string PgmFile(const Picture& p) {
  // Exactly one line break follows the 255, and the pixels start right after it as one byte each,
  // top row first.
  std::string bytes = "P5\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
  bytes.append(p.pixels.begin(), p.pixels.end());
  return bytes;
}

// An 8-bit FITS file of the picture; FITS stores the bottom row first.
std::string FitsFile(const Picture& p) {
  std::string header;
  // A FITS header is made of cards of exactly 80 characters without line breaks. The text must not
  // be longer than that, because the subtraction is unsigned and would wrap to a huge count of
  // blanks.
  const auto card = [&](const std::string& text) { header += text + std::string(80 - text.size(), ' '); };
  card("SIMPLE  =                    T");
  card("BITPIX  =                    8");
  card("NAXIS   =                    2");
  // The number is padded on the left to 20 characters, which makes it end in column 30 of the
  // card, where the fixed format of FITS wants it.
  card("NAXIS1  = " + std::string(20 - std::to_string(p.width).size(), ' ') + std::to_string(p.width));
  card("NAXIS2  = " + std::string(20 - std::to_string(p.height).size(), ' ') + std::to_string(p.height));
  card("END");
  // FITS files are built of blocks of 2880 bytes, so the length is rounded up to the next
  // multiple. The six cards take 480 bytes and grow to 2880. The header is filled with blanks, the
  // data below with zeros.
  header.resize((header.size() + 2879) / 2880 * 2880, ' ');
  std::string data;
  for (int row = p.height; row >= 1; --row)
    for (int column = 1; column <= p.width; ++column) data += static_cast<char>(p.At(column, row));
  data.resize((data.size() + 2879) / 2880 * 2880, '\0');
  return header + data;
}

// The covering grid read literally: the box of each region pixel in the window is
// ((x - x1) div R, (y - y1) div R), and the count is the number of distinct boxes.
std::int64_t CoverCountByScan(const Picture& p, int low, int high, int x1, int y1, int x2, int y2, int raster) {
  // This goes from pixels to boxes, so a box cut by the region's edge needs no special care. With
  // x1 = 3 and raster 8, columns 3 to 10 fall in box 0 and column 11 in box 1. No pixel lies
  // before the corner, so the division never meets a negative number.
  std::set<std::pair<int, int>> boxes;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (low <= p.At(x, y) && p.At(x, y) <= high) boxes.insert({(x - x1) / raster, (y - y1) / raster});
  return static_cast<std::int64_t>(boxes.size());
}

// The values of one CSV column, row by row.
std::vector<std::string> CsvColumn(const std::string& csv, const std::string& name) {
  // Fields are split at every comma, so this suits only rows without quoted commas. Empty text
  // gives no values at all, and callers that take the first or last value need at least one row.
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);
  std::vector<std::string> header;
  // The stream holds its own copy of the header, so `line` can be reused for the fields. A name
  // that is not in the header leaves `at` at the header's length, and every row then gives an
  // empty value.
  for (std::istringstream fields(line); std::getline(fields, line, ',');) header.push_back(line);
  const auto at = static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  std::vector<std::string> values;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    for (std::istringstream row(line); std::getline(row, line, ',');) fields.push_back(line);
    // getline yields no field after a comma that ends the line, so a row with an empty last column
    // comes out one field short. The bounds check turns that into the empty value it stands for.
    values.push_back(at < fields.size() ? fields[at] : "");
  }
  return values;
}

class CoveringGridTest : public ::testing::Test {
 protected:
  BinaryRun Count(const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"count"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    // The format goes last, so `options` may begin with the image names, as they would follow
    // count on the command line.
    arguments.insert(arguments.end(), {"--format", "csv"});
    return RunBinary(scratch_.Path(), arguments);
  }

  ScratchDirectory scratch_;
};

TEST_F(CoveringGridTest, EveryPixelOfTheRegionCountsAndNoOther) {
  Picture edge = Filled(100, 100, 0);
  edge.Set(100, 37, 255);  // in the region's last column, which the seed grid of raster 1 leaves out
  scratch_.WriteFile("black256.pgm", PgmFile(Filled(256, 256, 0)));
  scratch_.WriteFile("black100.pgm", PgmFile(Filled(100, 100, 0)));
  scratch_.WriteFile("black19.pgm", PgmFile(Filled(19, 19, 0)));
  scratch_.WriteFile("edge.pgm", PgmFile(edge));
  struct Case {
    int line;
    std::vector<std::string> options;
    std::vector<std::string> counts;
    // Empty where no slope exists: with a single raster, or with a count of 0, whose logarithm is
    // undefined.
    std::string d;  // the fit's, and the last pair's
  };
  // Counts are listed from the largest raster down, whichever way the range is written: 256 pixels
  // hold 8 x 8 = 64 boxes of 32, and so on to 128 x 128 of 2. For 19 pixels the seed grid takes
  // the difference 18: 18 / 8 = 2.25 gives 2 boxes a side and 18 / 4 = 4.5 gives 5, hence 4 and
  // 25.
  const Case cases[] = {
      {__LINE__, {"black256.pgm", "--rasters", "2..32"}, {"64", "256", "1024", "4096", "16384"}, "2"},
      {__LINE__, {"black100.pgm", "--rasters", "1"}, {"10000"}, ""},
      {__LINE__, {"black100.pgm", "--rasters", "1", "--grid", "seed"}, {"9801"}, ""},
      {__LINE__, {"edge.pgm", "--window", "200,255", "--rasters", "8,1"}, {"1", "1"}, "0"},
      // 99 / 8 rounds to 12 boxes of 8, columns 1..96.
      {__LINE__, {"edge.pgm", "--window", "200,255", "--rasters", "8,1", "--grid", "seed"}, {"0", "0"}, ""},
      // 19 pixels are 3 boxes of 8 (the last cut to 3 pixels) and 5 of 4 along each side.
      {__LINE__, {"black19.pgm", "--rasters", "8,4"}, {"9", "25"}, RoundTripText(std::log(25.0 / 9) / std::log(2.0))},
      {__LINE__, {"black19.pgm", "--rasters", "8,4", "--grid", "seed"}, {"4", "25"}, RoundTripText(std::log(25.0 / 4) / std::log(2.0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const BinaryRun run = Count(c.options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(CsvColumn(run.out, "n"), c.counts);
    // With more than two rasters the fitted slope is checked, otherwise the slope of the one pair,
    // which stands in the row of its second raster.
    EXPECT_EQ(CsvColumn(run.out, c.counts.size() > 2 ? "d" : "d_pair").back(), c.d);
    // This recognises a seed case by its last option, so a new case must keep "seed" at the end of
    // its list.
    EXPECT_EQ(CsvColumn(run.out, "grid").front(), c.options.back() == "seed" ? "seed" : "cover");
  }
}

TEST_F(CoveringGridTest, CountsEqualTheLiteralCountOverAnyRegion) {
  Picture picture = Filled(37, 23, 0);
  std::mt19937 random(29);
  std::uniform_int_distribution<int> brightness(0, 255);
  // The first draw decides whether the pixel is a spot, about 20 times in 256, and a second draw
  // sets its brightness. The fixed seed gives the same picture in every run, so a failure can be
  // repeated.
  for (std::uint8_t& p : picture.pixels) p = static_cast<std::uint8_t>(brightness(random) < 20 ? brightness(random) : 0);
  scratch_.WriteFile("spots.pgm", PgmFile(picture));
  // These must match the --rasters text below, largest first, because the expected counts are
  // compared in that order. Raster 40 is larger than the picture, so one box covers any of the
  // regions, and raster 1 counts the single pixels.
  const std::vector<int> rasters = {40, 9, 4, 3, 1};
  // The whole picture, a part cut on all four sides, and a single column. In the second the grid
  // starts at (3, 2), so a grid laid from the picture's corner would put pixels in other boxes.
  for (const std::array<int, 4>& r : {std::array{1, 1, 37, 23}, std::array{3, 2, 36, 20}, std::array{10, 5, 10, 23}}) {
    SCOPED_TRACE(testing::Message() << "region " << r[0] << "," << r[1] << "," << r[2] << "," << r[3]);
    const BinaryRun run = Count({"spots.pgm", "--window", "1,255", "--rasters", "40,9,4,3,1", "--region",
                                 std::to_string(r[0]) + "," + std::to_string(r[1]) + "," + std::to_string(r[2]) + "," +
                                     std::to_string(r[3])});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> expected;
    for (int raster : rasters) expected.push_back(std::to_string(CoverCountByScan(picture, 1, 255, r[0], r[1], r[2], r[3], raster)));
    EXPECT_EQ(CsvColumn(run.out, "n"), expected);
  }
}

// FITS numbers its rows from the bottom, as ds9 shows them; a PGM from the top.
TEST_F(CoveringGridTest, TheRegionOfAFitsImageIsInFitsPixelCoordinates) {
  // The bright pixel is off the middle row, so that a picture read upside down gives different
  // counts. FITS row r is picture row 6 - r here: row 1 is picture row 5.
  Picture picture = Filled(6, 5, 10);
  picture.Set(2, 5, 250);  // the bottom row: FITS row 1
  scratch_.WriteFile("spot.fits", FitsFile(picture));
  scratch_.WriteFile("spot.pgm", PgmFile(picture));
  struct Case {
    int line;
    std::string image, region;
    std::string n;
  };
  const Case cases[] = {
      {__LINE__, "spot.fits", "2,1,2,1", "1"}, {__LINE__, "spot.fits", "2,5,2,5", "0"},
      {__LINE__, "spot.fits", "1,1,6,2", "1"}, {__LINE__, "spot.pgm", "2,5,2,5", "1"},
      {__LINE__, "spot.pgm", "2,1,2,1", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const BinaryRun run = Count({c.image, "--window", "200,255", "--rasters", "1", "--region", c.region});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(CsvColumn(run.out, "n"), std::vector<std::string>{c.n});
    // The region must come back in the numbering of the image's own format. A program that turns
    // FITS rows round for counting has to turn them back here, or 2,1,2,1 would be shown as
    // 2,5,2,5.
    const std::string shown = CsvColumn(run.out, "x1")[0] + "," + CsvColumn(run.out, "y1")[0] + "," +
                              CsvColumn(run.out, "x2")[0] + "," + CsvColumn(run.out, "y2")[0];
    EXPECT_EQ(shown, c.region) << "the region is shown as it was given";
  }
  const BinaryRun beyond = Count({"spot.fits", "--region", "1,1,6,6"});
  EXPECT_EQ(beyond.exitCode, 1);
  EXPECT_EQ(beyond.err, "korvalumetrika count: spot.fits: the region 1,1,6,6 reaches beyond the image of 6 x 5 pixels\n");
}

TEST_F(CoveringGridTest, AppendRefusesTwoImagesOfOneResultFileAndNamesTheFileItWrites) {
  scratch_.WriteFile("spot.pgm", PgmFile(Filled(20, 20, 0)));
  scratch_.WriteFile("other.pgm", PgmFile(Filled(20, 20, 0)));
  // In both lists the first and the last image lead to one result file under different spellings,
  // and the expected message relies on that. In the first list "other" has no rival, yet nothing
  // may be written for it either.
  for (const std::vector<std::string>& images :
       {std::vector<std::string>{"spot", "other", "spot.pgm"}, std::vector<std::string>{"other.pgm", "./other.pgm"}}) {
    std::vector<std::string> arguments = {"count"};
    arguments.insert(arguments.end(), images.begin(), images.end());
    arguments.push_back("--append");
    const BinaryRun run = RunBinary(scratch_.Path(), arguments);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(FirstLine(run.err), "korvalumetrika count: --append: " + images.front() + " and " + images.back() +
                                      " would both append to " +
                                      (images.back()[0] == '.' ? "./OTHER.DAT" : "./SPOT.DAT") +
                                      "; count them in separate runs");
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(scratch_.Exists("SPOT.DAT") || scratch_.Exists("OTHER.DAT")) << "nothing written";
  }
  // Counted in separate runs the same images are accepted. Each run adds one pair for the two
  // default rasters, and the 24 bytes at the end show that the refused runs left nothing in the
  // file.
  const BinaryRun text = RunBinary(scratch_.Path(), {"count", "spot", "--append"});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("\n  records appended to ./SPOT.DAT\n"), std::string::npos) << text.out;
  const BinaryRun json = RunBinary(scratch_.Path(), {"count", "other.pgm", "--append", "--format", "json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_NE(json.out.find("\"result_file\": \"./OTHER.DAT\""), std::string::npos) << json.out;
  EXPECT_EQ(scratch_.ReadFile("SPOT.DAT").size(), 24u);
}

TEST_F(CoveringGridTest, ARequestBeyondTheLimitsIsRefusedBeforeItIsCounted) {
  scratch_.WriteFile("spot.pgm", PgmFile(Filled(20, 20, 0)));
  scratch_.WriteFile("next.pgm", PgmFile(Filled(20, 20, 0)));
  const BinaryRun run = Count({"spot.pgm", "next.pgm", "--origins", "30000000", "--rasters", "32768"});
  EXPECT_EQ(run.exitCode, 2);
  // Only the start of the message is compared, since what follows is an estimate of the need that
  // may change with the program.
  EXPECT_EQ(FirstLine(run.err).rfind("korvalumetrika count: spot.pgm: --origins 30000000 with --rasters up to 32768 "
                                     "over this region would need ", 0),
            0u)
      << run.err;
  EXPECT_EQ(CsvColumn(run.out, "n").size(), 0u) << "neither image counted";
}

// sunpy's 100 x 100 HMI continuum frame, NaN off the disk, plain and as fpack stores it; the
// undefined pixels counted by astropy in what funpack restores.
TEST_F(CoveringGridTest, AnUndefinedPixelNeverCountsWhateverTheWindow) {
  // The test depends on outside tools and data, so it is skipped rather than failed where any of
  // them is absent.
  const std::optional<std::string> python = PythonWithAstropy();
  const std::string hmi = "/usr/lib/python3/dist-packages/sunpy/data/test/resampled_hmi.fits";
  if (!python || !CommandSucceeds("command -v fpack && command -v funpack && test -f " + hmi))
    GTEST_SKIP() << "needs astropy, fpack/funpack and sunpy's test data (python3-astropy, libcfitsio-bin, python3-sunpy)";
  const std::string folder = ShellQuoted(scratch_.Path());
  ASSERT_TRUE(CommandSucceeds("cp " + hmi + " " + folder + "/hmi.fits && cd " + folder +
                              " && fpack -q 16 -O packed.fits hmi.fits && funpack -O restored.fits packed.fits"));
  // Undefined pixels of the whole frame and of the region 10,5..60,90 (FITS pixel coordinates).
  scratch_.WriteFile("undefined.py",
                     "import sys, numpy as np; from astropy.io import fits\n"
                     "d = np.isnan(fits.getdata(sys.argv[1]).astype(float))\n"
                     "open(sys.argv[2], 'w').write('%d %d' % (d.sum(), d[4:90, 9:60].sum()))\n");
  struct Case {
    int line;
    std::string image, reference;
  };
  for (const Case& c : {Case{__LINE__, "hmi.fits", "hmi.fits"}, Case{__LINE__, "packed.fits", "restored.fits"}}) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(CommandSucceeds("cd " + folder + " && " + *python + " undefined.py " + c.reference + " expected.txt"));
    std::istringstream expected(scratch_.ReadFile("expected.txt"));
    // Both start at 0, so an expected.txt that is empty or unreadable fails the two checks below
    // instead of passing as "no undefined pixels".
    std::int64_t whole = 0, inRegion = 0;
    expected >> whole >> inRegion;
    ASSERT_GT(whole, 1000) << "the sky around the disk";
    ASSERT_GT(inRegion, 0);
    // Columns 10 to 60 are 51 and rows 5 to 90 are 86, so 4386 pixels. The Python slices 9:60 and
    // 4:90 name the same area, counted from 0 and with the end left out.
    const std::int64_t regionPixels = 51 * 86;
    struct Run {
      std::vector<std::string> options;
      // An n of -1 means that the count is not checked in this run, only the number of undefined
      // pixels.
      std::int64_t n, undefined;
    };
    // With raster 1 on the covering grid a box is a pixel, so the full window must count exactly
    // the defined pixels, 10000 less the undefined ones. The window 0,0 must count none, which
    // fails if undefined pixels are taken for black.
    const Run runs[] = {
        {{"--window", "0,0"}, 0, whole},
        {{"--window", "0,255"}, 10000 - whole, whole},
        {{"--window", "0,255", "--grid", "seed"}, -1, whole},  // V's grid: its count is V's
        {{"--window", "0,0", "--region", "10,5,60,90"}, 0, inRegion},
        {{"--window", "0,255", "--region", "10,5,60,90"}, regionPixels - inRegion, inRegion},
    };
    for (const Run& run : runs) {
      std::vector<std::string> options = {c.image, "--rasters", "1"};
      options.insert(options.end(), run.options.begin(), run.options.end());
      SCOPED_TRACE(options.back());
      const BinaryRun counted = Count(options);
      ASSERT_EQ(counted.exitCode, 0) << counted.err;
      if (run.n >= 0) {
        EXPECT_EQ(CsvColumn(counted.out, "n"), std::vector<std::string>{std::to_string(run.n)});
      }
      EXPECT_EQ(CsvColumn(counted.out, "n_undefined"), std::vector<std::string>{std::to_string(run.undefined)});
    }
  }
}

}  // namespace

TEST_F(CountCommandLineTest, TheVersionIsThePackagesAndEveryRowCarriesIt) {
  std::ifstream project(std::string(KORVA_SOURCE_DIR) + "/pyproject.toml");
  std::string line, version;
  // The prefix up to the opening quote is 11 characters, and taking 12 off the length drops the
  // closing quote too: from a line of 17 characters the middle 5 remain. This needs the quote to
  // be the last character of the line. A project file that cannot be opened leaves the version
  // empty, which the ASSERT catches.
  while (std::getline(project, line))
    if (line.rfind("version = \"", 0) == 0) version = line.substr(11, line.size() - 12);
  ASSERT_FALSE(version.empty());
  const BinaryRun asked = RunBinary(Folder(), {"--version"});
  EXPECT_EQ(asked.exitCode, 0);
  EXPECT_EQ(asked.out, "korvalumetrika " + version + "\n");
  const BinaryRun counted = RunBinary(Folder(), {"count", "spot.pgm", "--format", "json"});
  ASSERT_EQ(counted.exitCode, 0) << counted.err;
  EXPECT_NE(counted.out.find("\"version\": \"" + version + "\""), std::string::npos) << counted.out;
}

namespace {

TEST_F(CountCommandLineTest, WarningsAreInTheColumnsAlwaysAndOnStandardErrorWithVerbose) {
  const std::vector<std::string> count = {"count", "spot.pgm", "--window", "150,255", "--rasters", "16,8"};
  std::vector<std::string> verbose = count;
  verbose.insert(verbose.end(), {"--format", "json", "--verbose"});
  const BinaryRun loud = RunBinary(Folder(), verbose);
  ASSERT_EQ(loud.exitCode, 0) << loud.err;
  // All three warnings follow from the 40 x 30 picture. Raster 16 is above half of 30, which is
  // 15. Two rasters give two points. The second row of boxes of 16 covers rows 17 to 32 and is cut
  // at 30, and the spot reaches down to row 25, so it lies partly in cut boxes.
  EXPECT_EQ(loud.err,
            "korvalumetrika count: warning: spot.pgm, grey 150..255: raster_over_region (raster 16 is larger than half "
            "the region's shorter side of 30 pixels); two_points (2 points in the fit, fewer than 3); edge_bias (the "
            "selection reaches into boxes of raster 16 that the region's edge cuts)\n");
  EXPECT_NE(loud.out.find("\"warnings\": [\"raster_over_region\", \"two_points\", \"edge_bias\"]"), std::string::npos)
      << loud.out;

  // The same measurement without --verbose: standard error must stay empty, while the warnings are
  // still in the row, joined by semicolons so that they fill a single CSV field.
  std::vector<std::string> quiet = count;
  quiet.insert(quiet.end(), {"--format", "csv"});
  const BinaryRun csv = RunBinary(Folder(), quiet);
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  EXPECT_EQ(csv.err, "") << "standard error is no terminal here";
  // The header's length plus 1 skips its line break, so `row` is the first row of data.
  const std::string header = FirstLine(csv.out), row = FirstLine(csv.out.substr(header.size() + 1));
  EXPECT_NE(header.find(",warnings,fit_lo,fit_hi,"), std::string::npos) << header;
  EXPECT_NE(row.find(",raster_over_region;two_points;edge_bias,8,16,"), std::string::npos) << row;
}

}  // namespace

namespace {

TEST_F(CountCommandLineTest, AChosenRangeWithoutARunFromFourPixelsTakesTheRunsFromAnyRaster) {
  // The carpet of side 81 over 81, 27, 9, 3, 1: no run of four ends at 4 pixels or more, and every
  // run from any raster is exactly straight, so the longest, all five, is fitted.
  std::string pgm = "P5\n81 81\n255\n";
  for (int y = 0; y < 81; ++y)
    for (int x = 0; x < 81; ++x) {
      // A pixel is a hole if at some place both coordinates have the digit 1 in base 3. (4, 4) is
      // 11 and 11, so it is cut out; (1, 3) is 01 and 10, which never meet in a 1, so it stays.
      // Dividing by 3 moves on to the next larger square, and (0, 0) skips the loop and is kept.
      bool kept = true;
      for (int a = x, b = y; a > 0 || b > 0; a /= 3, b /= 3) kept = kept && !(a % 3 == 1 && b % 3 == 1);
      pgm += static_cast<char>(kept ? 255 : 0);
    }
  scratch_.WriteFile("carpet.pgm", pgm);
  // Each step to a raster three times smaller multiplies the occupied boxes by 8: 1, 8, 64, 512
  // and 4096 for rasters 81 down to 1. The points therefore lie on one line of slope ln 8 / ln 3.
  const BinaryRun run =
      RunBinary(Folder(), {"count", "carpet.pgm", "--window", "128,255", "--rasters", "auto:1,3,9,27,81", "--format", "json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("\"fit_lo\": 1, \"fit_hi\": 81"), std::string::npos) << run.out;
  // The number is cut off before its last digits and is searched for as a beginning, so rounding
  // in the final places of the fit does not fail the test.
  EXPECT_NE(run.out.find("\"points\": 5, \"d\": 1.89278926071437"), std::string::npos) << "ln 8 / ln 3: " << run.out;
}

}  // namespace

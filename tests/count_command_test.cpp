// The count command against the window program's V on the same image, window, region and
// rasters, and the command-line behaviour of count and dat as a user meets it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/result_records.h"
#include "tests/support/binary_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/harness.h"
#include "tests/support/pcx_writer.h"

namespace {

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& path) { return ReadWholeFile(path.string()).value_or(""); }

// The keys that move the cross-hair from one pixel to another: ten at a time with Home, End,
// PageUp and PageDown, the rest with the arrows.
std::string CursorKeys(int fromX, int fromY, int toX, int toY) {
  std::string keys;
  const auto repeat = [&](int times, const char* key) {
    for (int k = 0; k < times; ++k) keys += key;
  };
  const int dx = toX - fromX, dy = toY - fromY;
  repeat(std::abs(dx) / 10, dx > 0 ? "{End}" : "{Home}");
  repeat(std::abs(dx) % 10, dx > 0 ? "{Right}" : "{Left}");
  repeat(std::abs(dy) / 10, dy > 0 ? "{PgDn}" : "{PgUp}");
  repeat(std::abs(dy) % 10, dy > 0 ? "{Down}" : "{Up}");
  return keys;
}

struct Measurement {
  int low, high;
  int x1, y1, x2, y2;
  int raster1, raster2;
};

// One whole session of the window program: the image selected at the first prompt, the filter
// set with F, the region marked with O, the rasters given with R, then V.
std::string SessionKeys(const std::string& image, const Measurement& m) {
  constexpr int kCursorStartX = 256, kCursorStartY = 255;
  return "{Enter}" + image + "{Enter}" + "f" + std::to_string(m.low) + "{Enter}" + std::to_string(m.high) + "{Enter}" +
         "o" + CursorKeys(kCursorStartX, kCursorStartY, m.x1, m.y1) + "{Enter}" + CursorKeys(m.x1, m.y1, m.x2, m.y2) +
         "{Enter}" + "r" + std::to_string(m.raster1) + "{Enter}" + std::to_string(m.raster2) + "{Enter}" + "v";
}

// The value after `key` in the JSON text, from `from` on, and the place after it.
double JsonValueAfter(const std::string& json, const std::string& key, std::size_t* from) {
  const std::size_t at = json.find("\"" + key + "\": ", *from);
  EXPECT_NE(at, std::string::npos) << key << " in " << json;
  if (at == std::string::npos) return NAN;
  *from = at + key.size() + 4;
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
    for (const fs::path& folder : {windowFolder_, countFolder_}) std::ofstream(folder / name, std::ios::binary) << bytes;
  }

  // Measures with V in the window program's folder and with count in the other, and checks
  // that both found the same counts and dimension.
  void MeasureBoth(const std::string& image, const Measurement& m) {
    SCOPED_TRACE(testing::Message() << image << " window " << m.low << ".." << m.high << " region " << m.x1 << ","
                                    << m.y1 << "-" << m.x2 << "," << m.y2 << " rasters " << m.raster1 << "/"
                                    << m.raster2);
    {
      const fs::path previous = fs::current_path();
      fs::current_path(windowFolder_);
      const ScriptRun run = RunScript(SessionKeys(image, m));
      fs::current_path(previous);
      ASSERT_EQ(run.exitCode, 0) << run.consoleLines;
    }
    const AppState& app = App();
    ASSERT_EQ(app.regionX1, m.x1);
    ASSERT_EQ(app.regionY2, m.y2);
    ASSERT_EQ(app.raster1, m.raster1);
    const std::string region =
        std::to_string(m.x1) + "," + std::to_string(m.y1) + "," + std::to_string(m.x2) + "," + std::to_string(m.y2);
    const BinaryRun count = RunBinary(countFolder_, {"count", image, "--window", std::to_string(m.low) + "," + std::to_string(m.high),
                                                     "--region", region, "--rasters",
                                                     std::to_string(m.raster1) + "," + std::to_string(m.raster2),
                                                     "--grid", "seed", "--format", "json", "--append"});
    ASSERT_EQ(count.exitCode, 0) << count.err;
    std::size_t at = 0;
    EXPECT_EQ(JsonValueAfter(count.out, "n", &at), app.count1);
    EXPECT_EQ(JsonValueAfter(count.out, "n", &at), app.count2);
    if (app.count1 > 0 && app.count2 > 0) {
      EXPECT_EQ(JsonValueAfter(count.out, "d_pair", &at), app.dimension) << "the same double, to the last bit";
    }
    measured_ += app.count1 > 0 && app.count2 > 0;
  }

  void ExpectSameResultFile(const std::string& name) {
    const std::string windowRecords = FileBytes(windowFolder_ / name), countRecords = FileBytes(countFolder_ / name);
    EXPECT_EQ(windowRecords.size(), static_cast<std::size_t>(measured_) * 24);
    EXPECT_TRUE(windowRecords == countRecords) << "the result files differ";
  }

  ScratchDirectory scratch_;
  fs::path windowFolder_ = fs::path(scratch_.Path()) / "window", countFolder_ = fs::path(scratch_.Path()) / "count";
  int measured_ = 0;
};

TEST_F(CountEqualsWindowTest, OnTheTestImage) {
  {
    const fs::path previous = fs::current_path();
    fs::current_path(windowFolder_);
    ASSERT_EQ(RunScript("{Enter}{Enter}t").exitCode, 0);
    fs::current_path(previous);
  }
  AddImageFile("vlastny.VLS", FileBytes(windowFolder_ / "vlastny.VLS"));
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
  const std::string convert = "convert rose: -colorspace gray -resize '512x510!' -depth 8 gray:" + raw.string() + " 2>&1";
  ASSERT_EQ(std::system(convert.c_str()), 0) << "ImageMagick's convert is needed: " << convert;
  const std::string pixels = FileBytes(raw);
  ASSERT_EQ(pixels.size(), 512u * 510u);
  PixelRows rows(510, std::vector<std::uint8_t>(512));
  for (int y = 0; y < 510; ++y)
    for (int x = 0; x < 512; ++x) rows[y][x] = static_cast<std::uint8_t>(pixels[static_cast<std::size_t>(y) * 512 + x]);
  AddImageFile("ROSE.PCX", PcxFile(rows));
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
    std::string pgm = "P5\n40 30\n255\n";
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) pgm += static_cast<char>((x - 20) * (x - 20) + (y - 15) * (y - 15) < 100 ? 200 : 10);
    scratch_.WriteFile("spot.pgm", pgm);
    scratch_.WriteFile("notes.fits", "this is no FITS file\n");
  }

  std::string Folder() const { return scratch_.Path(); }

  ScratchDirectory scratch_;
};

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST_F(CountCommandLineTest, ExitCodesAndMessagesNameWhatIsWrong) {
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
    EXPECT_EQ(run.out.rfind(c.outputStart, 0), 0u) << run.out;
    if (c.exitCode == 2) {
      EXPECT_NE(run.err.find("Try 'korvalumetrika "), std::string::npos) << "where the help is";
    }
  }
}

TEST_F(CountCommandLineTest, TheProgramsHelpListsTheCommands) {
  const BinaryRun run = RunBinary(Folder(), {"--help"});
  EXPECT_EQ(run.exitCode, 0);
  for (const char* command : {"\n  count IMAGE... [options]", "\n  dat FILE.DAT", "\n  plot FILE.DAT -o FILE.png"})
    EXPECT_NE(run.out.find(command), std::string::npos) << command << " in " << run.out;
}

TEST_F(CountCommandLineTest, AFailedImageIsReportedAndTheOthersGoOnInTheirOrder) {
  const BinaryRun run = RunBinary(Folder(), {"count", "spot.pgm", "notes.fits", "missing", "spot", "--format", "csv",
                                             "--window", "100,255", "--jobs", "3"});
  EXPECT_EQ(run.exitCode, 1);
  std::istringstream lines(run.out);
  std::vector<std::string> images;
  for (std::string line; std::getline(lines, line);) images.push_back(line.substr(0, line.find(',')));
  EXPECT_EQ(images, (std::vector<std::string>{"image", "spot.pgm", "spot.pgm", "spot", "spot"}));
  std::istringstream errors(run.err);
  std::vector<std::string> failed;
  for (std::string line; std::getline(errors, line);) failed.push_back(line.substr(0, line.find(':', 22)));
  EXPECT_EQ(failed, (std::vector<std::string>{"korvalumetrika count: notes.fits", "korvalumetrika count: missing"})) << run.err;
}

TEST_F(CountCommandLineTest, CsvWithoutHeaderConcatenatesAndJsonIsOneDocument) {
  const BinaryRun first = RunBinary(Folder(), {"count", "spot.pgm", "--format", "csv", "--origins", "all"});
  const BinaryRun second = RunBinary(Folder(), {"count", "spot.pgm", "--format", "csv", "--origins", "all", "--no-header"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(FirstLine(first.out),
            "image,grid,scale,window_lo,window_hi,x1,y1,x2,y2,n_undefined,origins,raster,ln_r,n,ln_n,n_min,n_mean,n_sd,"
            "n_max,d_pair,fit_points,d,d_se,r2,s,intercept,d_origins,d_mean,d_sd,d_min,d_max");
  EXPECT_EQ(first.out.substr(first.out.find('\n') + 1), second.out) << "the same rows, without the header";

  const BinaryRun json = RunBinary(Folder(), {"count", "spot.pgm", "missing", "spot", "--format", "json", "--origins", "5"});
  EXPECT_EQ(json.exitCode, 1);
  const fs::path document = fs::path(Folder()) / "out.json";
  std::ofstream(document) << json.out;
  const std::string check = "python3 -c 'import json,sys; d = json.load(open(sys.argv[1])); "
                            "assert [i[\"image\"] for i in d] == [\"spot.pgm\", \"spot\"]; "
                            "assert d[0][\"origins\"] == 5 and len(d[0][\"rasters\"]) == 2' " + document.string();
  EXPECT_EQ(std::system(check.c_str()), 0) << json.out;
}

TEST_F(CountCommandLineTest, AppendWritesTheImagesResultFileAndDatListsItWithATornTail) {
  const BinaryRun count = RunBinary(Folder(), {"count", "spot", "--window", "100,255", "--rasters", "16,8,4", "--append"});
  ASSERT_EQ(count.exitCode, 0) << count.err;
  const std::string records = FileBytes(fs::path(Folder()) / "SPOT.DAT");
  EXPECT_EQ(records.size(), 2u * 24) << "a pair for 16/8 and one for 8/4";
  std::ofstream(fs::path(Folder()) / "SPOT.DAT", std::ios::app | std::ios::binary) << "torn";

  const BinaryRun dat = RunBinary(Folder(), {"dat", "SPOT.DAT", "--format", "csv"});
  EXPECT_EQ(dat.exitCode, 0);
  std::istringstream lines(dat.out);
  std::vector<std::string> rows;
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
  for (const ResultRecord& record : {ResultRecord{1000, 2}, ResultRecord{std::log(8.0), -800}}) {
    const ResultRecordBytes encoded = EncodeResultRecord(record);
    bytes.append(encoded.begin(), encoded.end());
  }
  scratch_.WriteFile("HUGE.DAT", bytes);
  const BinaryRun csv = RunBinary(Folder(), {"dat", "HUGE.DAT", "--format", "csv"});
  EXPECT_EQ(csv.exitCode, 0) << csv.err;
  std::istringstream lines(csv.out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line.substr(line.find(',', line.find(',') + 1) + 1));
  EXPECT_EQ(rows, (std::vector<std::string>{"r,n", ",7", "8,0"})) << csv.out;

  const BinaryRun json = RunBinary(Folder(), {"dat", "HUGE.DAT", "--format", "json"});
  EXPECT_EQ(json.exitCode, 0) << json.err;
  const fs::path document = fs::path(Folder()) / "huge.json";
  std::ofstream(document) << json.out;
  const std::string check = "python3 -c 'import json,sys; d = json.load(open(sys.argv[1]))[\"records\"]; "
                            "assert [(r[\"r\"], r[\"n\"]) for r in d] == [(None, 7), (8, 0)], d' " + document.string();
  EXPECT_EQ(std::system(check.c_str()), 0) << json.out;

  const BinaryRun text = RunBinary(Folder(), {"dat", "HUGE.DAT"});
  EXPECT_EQ(text.exitCode, 0) << text.err;
  EXPECT_NE(text.out.find("         -           7\n"), std::string::npos) << text.out;
}

TEST_F(CountCommandLineTest, AnAppendThatFailsIsReportedAfterTheResults) {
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
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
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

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
#include "tests/support/binary_run.h"
#include "tests/support/harness.h"
#include "tests/support/pcx_writer.h"

namespace {

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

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
                                                     "--format", "json", "--append"});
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

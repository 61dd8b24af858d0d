// A plain FITS image counted a block of rows at a time against the same image read whole: every
// request that reads in blocks gives the rows of the whole frame, byte for byte, on frames of
// every stored type and scaling, with BLANK, NaN and infinities; and the block reader gives the
// plane's own bytes, each row once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/count_options.h"
#include "cli/count_output.h"
#include "count/count_image.h"
#include "count/count_source.h"
#include "image/fits/fits_plane_reader.h"
#include "image/image_import.h"
#include "tests/support/fits_bytes.h"
#include "tests/support/scratch_directory.h"

namespace {

// A frame's stored type, its scaling cards and where its undefined pixels are.
struct FrameKind {
  int line;
  const char* name;
  int bitpix;
  std::vector<std::string> cards;  // BSCALE, BZERO, BLANK as the header gives them
  double low, high;                // the stored values of the disk run over low..high
  std::optional<double> blank;     // the stored BLANK, put at scattered pixels
  bool reals;                      // NaN and infinities at scattered pixels
  const char* values;              // a --values window inside the frame's physical range
};

constexpr int kWidth = 700;   // not a whole number of mask words
constexpr int kHeight = 1600; // several blocks of rows for every stored type

// A limb-darkened disk with a dark spot and some noise, in 0..1 (0 off the disk).
double Brightness(int x, int y, std::uint32_t& seed) {
  seed = seed * 1664525u + 1013904223u;
  const double noise = static_cast<double>(seed >> 8) / 16777216.0;
  const double r = std::hypot(x - kWidth / 2.0, y - kHeight / 2.0) / (0.48 * kWidth);
  if (r >= 1) return 0.02 * noise;
  double b = 1 - 0.6 * (1 - std::sqrt(1 - r * r));
  if (std::hypot(x - 0.6 * kWidth, y - 0.4 * kHeight) < kWidth / 12.0) b *= 0.3 + 0.2 * noise;
  return b * (0.9 + 0.1 * noise);
}

std::string FrameBytes(const FrameKind& kind) {
  std::vector<std::string> cards = {"SIMPLE  =                    T", FitsCard("BITPIX", std::to_string(kind.bitpix)),
                                    FitsCard("NAXIS", "2"), FitsCard("NAXIS1", std::to_string(kWidth)),
                                    FitsCard("NAXIS2", std::to_string(kHeight))};
  cards.insert(cards.end(), kind.cards.begin(), kind.cards.end());
  std::vector<double> stored(static_cast<std::size_t>(kWidth) * kHeight);
  std::uint32_t seed = 12345;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      double& s = stored[static_cast<std::size_t>(y) * kWidth + x];
      s = kind.low + (kind.high - kind.low) * Brightness(x, y, seed);
      if (kind.bitpix > 0) s = std::round(s);
      const std::size_t at = static_cast<std::size_t>(y) * kWidth + x;
      if (kind.blank && at % 97 == 5) s = *kind.blank;
      if (kind.reals && at % 89 == 3) s = std::nan("");
      if (kind.reals && at % 211 == 7) s = at % 2 == 0 ? INFINITY : -INFINITY;
    }
  return FitsHeaderBlocks(cards) + FitsDataBlocks(kind.bitpix, stored);
}

const std::vector<FrameKind> kFrames = {
    {__LINE__, "16-bit", 16, {}, -3000, 30000, std::nullopt, false, "12000,20000"},
    {__LINE__, "16-bit BLANK", 16, {FitsCard("BLANK", "-32768")}, -3000, 30000, -32768, false, "12000,"},
    {__LINE__, "16-bit unsigned", 16, {FitsCard("BZERO", "32768")}, -32768, 32767, std::nullopt, false, ",50000"},
    // A negative scale turns the order of the stored values round.
    {__LINE__, "16-bit negative BSCALE, BLANK", 16,
     {FitsCard("BSCALE", "-0.37"), FitsCard("BZERO", "12.5"), FitsCard("BLANK", "-7")}, -20000, 25000, -7, false, "-5000,-100"},
    {__LINE__, "8-bit", 8, {}, 0, 255, std::nullopt, false, "100,200"},
    {__LINE__, "8-bit BLANK", 8, {FitsCard("BLANK", "0")}, 0, 255, 0, false, "100,"},
    {__LINE__, "8-bit signed", 8, {FitsCard("BZERO", "-128")}, 0, 255, std::nullopt, false, "-20,60"},
    {__LINE__, "32-bit scaled, BLANK", 32,
     {FitsCard("BSCALE", "0.1"), FitsCard("BZERO", "5"), FitsCard("BLANK", "-2147483648")}, -1e6, 2e8, -2147483648.0, false,
     "5e6,1.5e7"},
    {__LINE__, "32-bit unsigned", 32, {FitsCard("BZERO", "2147483648")}, -2e9, 2e9, std::nullopt, false, "2e9,3.5e9"},
    {__LINE__, "float32 NaN, infinities", -32, {}, -5, 4000, std::nullopt, true, "1000,3000"},
    {__LINE__, "float64 scaled, NaN", -64, {FitsCard("BSCALE", "-2"), FitsCard("BZERO", "1")}, -5, 4000, std::nullopt, true,
     "-6000,-100"},
    {__LINE__, "64-bit BLANK", 64, {FitsCard("BLANK", "-99")}, -1e12, 1e12, -99, false, "0,5e11"},
};

// Requests that read in blocks; VALUES stands for the frame's --values window.
const std::vector<std::vector<std::string>> kRequests = {
    {},
    {"--window", "0,60", "--window", "100,255"},
    {"--levels", "0,20000", "--window", "20,200", "--grid", "seed"},
    {"--values", "VALUES", "--measure", "boundary"},
    {"--values", "VALUES", "--abs", "--values", "VALUES"},
    {"--window", "30,250", "--region", "41,113,650,1500", "--origins", "4"},
    {"--values", "VALUES", "--region", "1,1,700,801", "--grid", "seed", "--rasters", "auto"},
    {"--window", "90,255", "--vary", "5"},
    {"--values", "VALUES", "--measure", "lacunarity", "--rasters", "16,8"},
};

std::string Rows(const Outcome<MeasuredImage>& measured, const CountRequest& request) {
  if (!measured) return "failed: " + measured.reason();
  std::string rows = measured->failure + "\n";
  for (const std::string& note : measured->notes) rows += note + "\n";
  for (const CountedImage& image : measured->counted) {
    rows += FormatCountedImage(image, OutputFormat::Csv, LayoutOf(request));
    rows += FormatCountedImage(image, OutputFormat::Json, LayoutOf(request));
  }
  return rows;
}

class CountInBlocksTest : public ScratchDirectoryTest {};

TEST_F(CountInBlocksTest, EveryRequestThatReadsInBlocksGivesTheWholeFramesRows) {
  for (const FrameKind& frame : kFrames) {
    SCOPED_TRACE(testing::Message() << "frame of line " << frame.line << ": " << frame.name);
    const std::string bytes = FrameBytes(frame);
    WriteFileBytes("frame.fits", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    for (const std::vector<std::string>& words : kRequests) {
      std::vector<std::string> arguments = {"frame.fits", "--format", "csv"};
      for (const std::string& word : words) arguments.push_back(word == "VALUES" ? frame.values : word);
      std::string text;
      for (const std::string& word : arguments) text += word + " ";
      SCOPED_TRACE(text);
      const CountCommandLine line = ReadCountCommandLine(arguments, 1);
      ASSERT_EQ(line.outcome, ParseOutcome::Run) << line.error;
      const CountRequest& request = line.options.request;
      ASSERT_TRUE(CountsInBlocks(request, false));

      const Outcome<CountSource> inBlocks =
          ReadLocatedCountSource(LocateImage("frame.fits"), request.mapping, request.hdu, nullptr, SourceReading::InBlocks);
      ASSERT_TRUE(inBlocks) << inBlocks.reason();
      ASSERT_TRUE(inBlocks->rowBlocks != nullptr) << "the frame is read whole";
      const Outcome<CountSource> whole = ReadLocatedCountSource(LocateImage("frame.fits"), request.mapping, request.hdu);
      ASSERT_TRUE(whole && whole->samples) << (whole ? "" : whole.reason());

      const std::string expected = Rows(CountReadImage(request, "frame.fits", *whole), request);
      EXPECT_EQ(Rows(CountReadImage(request, "frame.fits", *inBlocks), request), expected);
      // The command's own road, which chooses the blocks itself.
      EXPECT_EQ(Rows(CountImageFile(request, "frame.fits"), request), expected);
      // Every window measured: no failure line before the rows.
      EXPECT_EQ(expected.front(), '\n') << expected.substr(0, 200);
    }
  }
}

TEST_F(CountInBlocksTest, RequestsThatNeedTheWholeFrameReadItWhole) {
  const struct {
    int line;
    std::vector<std::string> words;
  } cases[] = {
      {__LINE__, {"--relative", "0,0.65", "--disk", "350,800,330"}},
      {__LINE__, {"--values", "0,", "--relative", "0,0.65", "--disk", "350,800,330"}},
      {__LINE__, {"--stretch", "1,99", "--window", "0,60"}},
      {__LINE__, {"--window", "0,60", "--features"}},
      {__LINE__, {"--values", "0,", "--measure", "multifractal"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    std::vector<std::string> arguments = {"frame.fits"};
    arguments.insert(arguments.end(), c.words.begin(), c.words.end());
    const CountCommandLine line = ReadCountCommandLine(arguments, 1);
    ASSERT_EQ(line.outcome, ParseOutcome::Run) << line.error;
    EXPECT_FALSE(CountsInBlocks(line.options.request, false));
  }
  // A stretch needs the percentiles of the samples only for grey windows.
  const CountCommandLine values = ReadCountCommandLine({"frame.fits", "--stretch", "1,99", "--values", "0,"}, 1);
  ASSERT_EQ(values.outcome, ParseOutcome::Run) << values.error;
  EXPECT_TRUE(CountsInBlocks(values.options.request, false));
  // The pictures and masks of the selection read the frame after the count.
  EXPECT_FALSE(CountsInBlocks(values.options.request, true));
}

TEST_F(CountInBlocksTest, BlocksHoldThePlanesBytesEachRowOnce) {
  for (const FrameKind& frame : {kFrames[1], kFrames[3], kFrames[9], kFrames[11]}) {
    SCOPED_TRACE(frame.name);
    const std::string bytes = FrameBytes(frame);
    WriteFileBytes("frame.fits", std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    const Outcome<SamplePlane> plane = ReadSourceImage("frame.fits");
    ASSERT_TRUE(plane) << plane.reason();
    const int fd = ::open("frame.fits", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat status {};
    ASSERT_EQ(::fstat(fd, &status), 0);
    const Outcome<ChosenFitsHdu> chosen = FindFitsHdu(fd, status.st_size, {});
    ASSERT_TRUE(chosen) << chosen.reason();
    // Blocks of 7 rows and less, the last one short.
    Outcome<FitsRowBlocks> blocks = FitsRowBlocks::Open(fd, *chosen, 7 * kWidth * std::abs(frame.bitpix) / 8 + 5);
    ASSERT_TRUE(blocks) << blocks.reason();
    EXPECT_EQ(blocks->BlockRows(), 7);
    const SamplePlane& form = blocks->Form();
    EXPECT_EQ(form.type, plane->type);
    EXPECT_EQ(form.scale, plane->scale);
    EXPECT_EQ(form.zero, plane->zero);
    EXPECT_EQ(form.blank, plane->blank);
    EXPECT_EQ(form.header, plane->header);
    const std::size_t rowBytes = blocks->PlaneRowBytes();
    std::vector<std::byte> read(plane->samples.size());
    std::vector<int> timesRead(kHeight, 0);
    for (int pass = 0; pass < 2; ++pass) {
      blocks->Restart();
      std::vector<std::byte> block(7 * rowBytes);
      while (!blocks->Done()) {
        const int top = blocks->NextTop(), rows = blocks->NextRows();
        ASSERT_TRUE(blocks->ReadNext(block.data()));
        std::memcpy(read.data() + static_cast<std::size_t>(top) * rowBytes, block.data(), rows * rowBytes);
        for (int row = top; row < top + rows; ++row) ++timesRead[row];
      }
    }
    EXPECT_EQ(std::memcmp(read.data(), plane->samples.data(), read.size()), 0);
    EXPECT_EQ(std::count(timesRead.begin(), timesRead.end(), 2), kHeight);
    ::close(fd);
  }
}

}  // namespace

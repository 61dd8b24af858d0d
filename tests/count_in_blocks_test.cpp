// A FITS image counted a block of rows at a time against the same image read whole: every
// request that reads in blocks gives the rows of the whole frame, byte for byte, on frames of
// every stored type and scaling, with BLANK, NaN and infinities, plain, gzip-compressed and in an
// extension; and the block reader gives the plane's own bytes, each row once.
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
#include <zlib.h>

#include "cli/count_options.h"
#include "cli/count_output.h"
#include "count/count_image.h"
#include "count/count_source.h"
#include "image/fits/fits_plane_reader.h"
#include "image/image_import.h"
#include "tests/support/file_bytes.h"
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

// The frame's HDU: the primary one, or an image extension after it.
std::string FrameBytes(const FrameKind& kind, const std::string& extname = "") {
  std::vector<std::string> cards = {extname.empty() ? "SIMPLE  =                    T" : "XTENSION= 'IMAGE   '",
                                    FitsCard("BITPIX", std::to_string(kind.bitpix)), FitsCard("NAXIS", "2"),
                                    FitsCard("NAXIS1", std::to_string(kWidth)), FitsCard("NAXIS2", std::to_string(kHeight))};
  if (!extname.empty())
    cards.insert(cards.end(), {FitsCard("PCOUNT", "0"), FitsCard("GCOUNT", "1"), FitsCard("EXTNAME", "'" + extname + "'")});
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
  for (const CountedImage& image : measured->counted) {
    rows += FormatCountedImage(image, OutputFormat::Csv, LayoutOf(request));
    rows += FormatCountedImage(image, OutputFormat::Json, LayoutOf(request));
  }
  return rows;
}

class CountInBlocksTest : public ScratchDirectoryTest {};

// A file of the frame: plain, gzip-compressed, or its HDU after an empty primary HDU with a
// second image behind it (the HDU named, a note of the other image).
enum class FrameFile { Plain, Gzip, SecondHdu };

std::string WriteFrame(const FrameKind& frame, FrameFile file) {
  if (file == FrameFile::Gzip) {
    const std::string bytes = FrameBytes(frame);
    gzFile out = gzopen("frame.fits.gz", "wb1");
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(gzwrite(out, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
    EXPECT_EQ(gzclose(out), Z_OK);
    return "frame.fits.gz";
  }
  std::string bytes = FrameBytes(frame);
  if (file == FrameFile::SecondHdu)
    bytes = FitsHeaderBlocks({"SIMPLE  =                    T", FitsCard("BITPIX", "8"), FitsCard("NAXIS", "0"),
                              FitsCard("EXTEND", "T")}) +
            FrameBytes(frame, "SPOT") + FrameBytes(kFrames[0], "OTHER");
  EXPECT_TRUE(WriteWholeFile("frame.fits", bytes));
  return "frame.fits";
}

TEST_F(CountInBlocksTest, EveryRequestThatReadsInBlocksGivesTheWholeFramesRows) {
  std::vector<std::pair<const FrameKind*, FrameFile>> files;
  for (const FrameKind& frame : kFrames) files.emplace_back(&frame, FrameFile::Plain);
  for (const int k : {1, 4, 9}) files.emplace_back(&kFrames[k], FrameFile::Gzip);
  files.emplace_back(&kFrames[3], FrameFile::SecondHdu);
  for (const auto& [frame, file] : files) {
    SCOPED_TRACE(testing::Message() << "frame of line " << frame->line << ": " << frame->name
                                    << (file == FrameFile::Gzip ? ", gzip" : file == FrameFile::SecondHdu ? ", HDU 1" : ""));
    const std::string name = WriteFrame(*frame, file);
    for (const std::vector<std::string>& words : kRequests) {
      std::vector<std::string> arguments = {name, "--format", "csv"};
      for (const std::string& word : words) arguments.push_back(word == "VALUES" ? frame->values : word);
      std::string text;
      for (const std::string& word : arguments) text += word + " ";
      SCOPED_TRACE(text);
      const CountCommandLine line = ReadCountCommandLine(arguments, 1);
      ASSERT_EQ(line.outcome, ParseOutcome::Run) << line.error;
      const CountRequest& request = line.options.request;
      ASSERT_TRUE(CountsInBlocks(request, false));

      std::vector<std::string> notes, notesInBlocks;
      const Outcome<CountSource> inBlocks =
          ReadLocatedCountSource(LocateImage(name), request.mapping, request.hdu, &notesInBlocks, SourceReading::InBlocks);
      ASSERT_TRUE(inBlocks) << inBlocks.reason();
      ASSERT_TRUE(inBlocks->rowBlocks != nullptr) << "the frame is read whole";
      const Outcome<CountSource> whole = ReadLocatedCountSource(LocateImage(name), request.mapping, request.hdu, &notes);
      ASSERT_TRUE(whole && whole->samples) << (whole ? "" : whole.reason());
      EXPECT_EQ(notesInBlocks, notes);
      EXPECT_EQ(inBlocks->header, whole->header);

      const std::string expected = Rows(CountReadImage(request, name, *whole), request);
      EXPECT_EQ(Rows(CountReadImage(request, name, *inBlocks), request), expected);
      // The command's own road, which chooses the blocks itself and adds the reader's notes.
      Outcome<MeasuredImage> counted = CountImageFile(request, name);
      ASSERT_TRUE(counted) << counted.reason();
      std::vector<std::string> namedNotes;
      for (const std::string& note : notes) namedNotes.push_back(name + ": " + note);
      EXPECT_EQ(counted->notes, namedNotes);
      counted->notes.clear();
      EXPECT_EQ(Rows(counted, request), expected);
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
    WriteFrame(frame, FrameFile::Plain);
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

#include "image/png_reader.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "image/image_import.h"
#include "tests/support/vips_reference.h"
#include "tests/support/png_files.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/outcome_value.h"

namespace {

// The libvips reader is the expectation: the PNG reader must give what it gives, bit for bit.
class PngReaderTest : public ScratchDirectoryTest {
 protected:
  struct Both {
    std::optional<SamplePlane> ours, vips;
    std::string ourError, vipsError;
  };
  static Both ReadBoth(const std::string& name) {
    Both both;
    both.ours = ValueOf(ReadPng(name), &both.ourError);
    both.vips = ValueOf(ReadWithVips(name), &both.vipsError);
    return both;
  }
  static Both ReadBoth(const std::vector<std::uint8_t>& png) {
    WriteFileBytes("t.png", png);
    return ReadBoth("t.png");
  }
};

// The difference between the planes, or the empty text when they are the same to the bit.
std::string PlaneDifference(const SamplePlane& ours, const SamplePlane& vips) {
  if (ours.type != vips.type) return "sample types differ";
  if (ours.width != vips.width || ours.height != vips.height) return "sizes differ";
  if (ours.kind != vips.kind) return "kinds differ: " + ours.kind + " / " + vips.kind;
  if (ours.scale != vips.scale || ours.zero != vips.zero || ours.blank != vips.blank || ours.header != vips.header ||
      ours.rowsFromBottom != vips.rowsFromBottom)
    return "the planes' descriptions differ";
  if (ours.samples.size() != vips.samples.size()) return "sample counts differ";
  for (std::size_t i = 0; i < ours.samples.size(); ++i)
    if (ours.samples[i] != vips.samples[i]) return "sample byte " + std::to_string(i) + " differs";
  return {};
}

// Both readers read the file, to the same plane, or both refuse it.
std::string OutcomeDifference(const std::optional<SamplePlane>& ours, const std::string& ourError,
                              const std::optional<SamplePlane>& vips, const std::string& vipsError) {
  if (ours.has_value() != vips.has_value())
    return ours ? "only libvips refuses it: " + vipsError : "only the PNG reader refuses it: " + ourError;
  return ours ? PlaneDifference(*ours, *vips) : std::string();
}

constexpr int kGrey = PNG_COLOR_TYPE_GRAY, kGreyAlpha = PNG_COLOR_TYPE_GRAY_ALPHA, kPalette = PNG_COLOR_TYPE_PALETTE,
              kRgb = PNG_COLOR_TYPE_RGB, kRgba = PNG_COLOR_TYPE_RGB_ALPHA;

TEST_F(PngReaderTest, EveryColourTypeAndDepthGivesThePlaneOfTheLibvipsReader) {
  struct Case {
    int line;
    int colourType, bitDepth;
    bool transparency;
  };
  const Case cases[] = {
      {__LINE__, kGrey, 1, false},     {__LINE__, kGrey, 2, false},      {__LINE__, kGrey, 4, false},
      {__LINE__, kGrey, 8, false},     {__LINE__, kGrey, 16, false},     {__LINE__, kGrey, 1, true},
      {__LINE__, kGrey, 4, true},      {__LINE__, kGrey, 8, true},       {__LINE__, kGrey, 16, true},
      {__LINE__, kGreyAlpha, 8, false}, {__LINE__, kGreyAlpha, 16, false}, {__LINE__, kPalette, 1, false},
      {__LINE__, kPalette, 2, false},  {__LINE__, kPalette, 4, false},   {__LINE__, kPalette, 8, false},
      {__LINE__, kPalette, 2, true},   {__LINE__, kPalette, 8, true},    {__LINE__, kRgb, 8, false},
      {__LINE__, kRgb, 16, false},     {__LINE__, kRgb, 8, true},        {__LINE__, kRgb, 16, true},
      {__LINE__, kRgba, 8, false},     {__LINE__, kRgba, 16, false},
  };
  // Odd sizes, so that packed rows end inside a byte and Adam7's passes are partly empty; one
  // picture of a single pixel, which some passes skip altogether.
  const int sizes[][2] = {{13, 11}, {1, 1}, {70, 3}};
  for (const Case& c : cases) {
    for (const bool interlaced : {false, true}) {
      for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << (interlaced ? ", interlaced" : "") << ", " << size[0]
                                        << " x " << size[1]);
        const PngPicture picture = VariedPngPicture(c.colourType, c.bitDepth, interlaced, c.transparency, size[0], size[1],
                                                    static_cast<std::uint32_t>(c.line));
        const Both both = ReadBoth(EncodePng(picture));
        ASSERT_TRUE(both.vips.has_value()) << both.vipsError;
        EXPECT_EQ(OutcomeDifference(both.ours, both.ourError, both.vips, both.vipsError), "");
      }
    }
  }
}

// The values libvips gives, worked out by hand: low grey depths scaled to 0..255 by repeating
// their bits, palettes and colours as rounded luminance, 16-bit samples in the machine's order,
// alpha and transparency dropped without touching the colour.
TEST_F(PngReaderTest, SamplesHaveTheValuesOfTheRules) {
  struct Case {
    int line;
    PngPicture picture;
    SampleType type;
    std::vector<double> expected;
  };
  const std::vector<std::uint8_t> twoColours = {255, 0, 0, 10, 200, 30};
  const Case cases[] = {
      {__LINE__, {2, 1, kGrey, 1, false, {0, 1}, {}, {}, {}}, SampleType::U8, {0, 255}},
      {__LINE__, {4, 1, kGrey, 2, false, {0, 1, 2, 3}, {}, {}, {}}, SampleType::U8, {0, 85, 170, 255}},
      {__LINE__, {3, 1, kGrey, 4, true, {15, 7, 1}, {}, {}, {7}}, SampleType::U8, {255, 119, 17}},
      {__LINE__, {2, 1, kGrey, 16, false, {0x1234, 65535}, {}, {}, {}}, SampleType::U16, {0x1234, 65535}},
      {__LINE__, {2, 1, kGreyAlpha, 8, false, {200, 0, 7, 255}, {}, {}, {}}, SampleType::U8, {200, 7}},
      // 0.299 * 255 = 76.245; 0.299 * 10 + 0.587 * 200 + 0.114 * 30 = 123.81.
      {__LINE__, {2, 1, kPalette, 1, false, {0, 1}, twoColours, {}, {}}, SampleType::U8, {76, 124}},
      {__LINE__, {2, 1, kPalette, 1, true, {1, 0}, twoColours, {0}, {}}, SampleType::U8, {124, 76}},
      {__LINE__, {1, 1, kRgba, 8, false, {10, 200, 30, 0}, {}, {}, {}}, SampleType::U8, {124}},
      {__LINE__, {2, 1, kRgb, 16, false, {65535, 0, 0, 1000, 2000, 3000}, {}, {}, {}}, SampleType::F64,
       {0.299 * 65535, 0.299 * 1000 + 0.587 * 2000 + 0.114 * 3000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WriteFileBytes("t.png", EncodePng(c.picture));
    std::string error;
    const std::optional<SamplePlane> plane = ValueOf(ReadPng("t.png"), &error);
    ASSERT_TRUE(plane.has_value()) << error;
    ASSERT_EQ(plane->type, c.type);
    ASSERT_EQ(plane->SampleCount(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const double value = WithSampleType(plane->type, [&](auto* kind) {
        return static_cast<double>(plane->As<std::remove_pointer_t<decltype(kind)>>()[i]);
      });
      EXPECT_EQ(value, c.expected[i]) << "sample " << i;
    }
  }
}

// A small file of each way the reader decodes, its rows in several IDAT chunks, with a text
// chunk before them.
std::vector<std::vector<std::uint8_t>> SmallFilesOfEachPath() {
  const PngPicture pictures[] = {
      VariedPngPicture(kGrey, 8, false, false, 12, 9, 1),     // straight into the plane
      VariedPngPicture(kRgb, 16, false, true, 7, 5, 2),       // row by row
      VariedPngPicture(kPalette, 4, true, true, 11, 10, 3),   // the whole picture, then its rows
  };
  std::vector<std::vector<std::uint8_t>> files;
  for (const PngPicture& picture : pictures) {
    const std::vector<std::uint8_t> png = EncodePng(picture, 40);
    const std::string text = "Comment\0a sunspot";
    files.push_back(WithChunk(png, PngChunks(png)[1].start, "tEXt", std::vector<std::uint8_t>(text.begin(), text.end())));
  }
  return files;
}

// A refusal says why: libpng's reason, or the import's rule on sizes.
bool SaysWhy(const std::string& error) {
  return (error.rfind("cannot be read: ", 0) == 0 && error.size() > 16) ||
         (error.rfind("the image of ", 0) == 0 && error.find(" pixels is too large") != std::string::npos);
}

// Every file cut short, every byte changed with its chunk's CRC left wrong, and every byte of a
// chunk's data changed with its CRC made right again. A damaged file is refused, never read in
// part: libvips 8.14 reads many of these as pictures of zeros, so it is the expectation only
// where the damage leaves a sound file (a text chunk's CRC), and wherever it refuses a file.
TEST_F(PngReaderTest, DamagedFilesAreRefusedAndSoundOnesReadAsLibvipsReadsThem) {
  int refused = 0, read = 0;
  const auto expectRefused = [&](const std::vector<std::uint8_t>& png, const std::string& what) {
    WriteFileBytes("t.png", png);
    std::string error;
    EXPECT_FALSE(ValueOf(ReadPng("t.png"), &error).has_value()) << what;
    EXPECT_TRUE(SaysWhy(error)) << what << ": " << error;
  };
  int file = 0;
  for (const std::vector<std::uint8_t>& whole : SmallFilesOfEachPath()) {
    ++file;
    const std::string name = "file " + std::to_string(file);
    for (std::size_t length = 0; length < whole.size(); ++length)
      expectRefused(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)),
                    name + " cut to " + std::to_string(length) + " bytes");
    for (std::size_t at = 0; at < 8; ++at) {
      std::vector<std::uint8_t> changed = whole;
      changed[at] ^= 0x5a;
      expectRefused(changed, name + " signature byte " + std::to_string(at));
    }
    WriteFileBytes("whole.png", whole);
    std::string error;
    const std::optional<SamplePlane> intact = ValueOf(ReadWithVips("whole.png"), &error);
    ASSERT_TRUE(intact.has_value()) << error;
    for (const PngChunk& chunk : PngChunks(whole)) {
      for (std::size_t at = chunk.start; at < chunk.End(); ++at) {
        const std::string what = name + " byte " + std::to_string(at) + " of " + chunk.type;
        std::vector<std::uint8_t> changed = whole;
        changed[at] ^= 0x5a;
        if (std::islower(static_cast<unsigned char>(chunk.type[0])) != 0 && at >= chunk.DataStart()) {
          // libpng passes over an ancillary chunk whose CRC is wrong: none of them, not even a
          // tRNS, changes the plane.
          WriteFileBytes("t.png", changed);
          const std::optional<SamplePlane> plane = ValueOf(ReadPng("t.png"), &error);
          ASSERT_TRUE(plane.has_value()) << what << ": " << error;
          EXPECT_EQ(PlaneDifference(*plane, *intact), "") << what;
        } else {
          expectRefused(changed, what);
        }
        if (at < chunk.DataStart() || at >= chunk.CrcStart()) continue;
        FixChunkCrc(changed, chunk);
        // Whatever the reader takes libvips takes too, to the same plane.
        WriteFileBytes("t.png", changed);
        const std::optional<SamplePlane> plane = ValueOf(ReadPng("t.png"), &error);
        if (plane) {
          std::string vipsError;
          const std::optional<SamplePlane> vips = ValueOf(ReadWithVips("t.png"), &vipsError);
          ASSERT_TRUE(vips.has_value()) << what << ", CRC made right: only libvips refuses it: " << vipsError;
          EXPECT_EQ(PlaneDifference(*plane, *vips), "") << what << ", CRC made right";
        } else {
          EXPECT_TRUE(SaysWhy(error)) << what << ", CRC made right: " << error;
        }
        (plane ? read : refused) += 1;
      }
    }
  }
  // Both outcomes happen among the files of right CRCs, so that both sides were compared.
  EXPECT_GT(refused, 50);
  EXPECT_GT(read, 10);
}

// A 1 x 1 grey PNG whose header claims other sides.
std::vector<std::uint8_t> PngClaimingSides(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = EncodePng(VariedPngPicture(kGrey, 8, false, false, 1, 1, 7));
  const PngChunk header = PngChunks(png)[0];
  for (int i = 0; i < 4; ++i) {
    png[header.DataStart() + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
    png[header.DataStart() + 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
  }
  FixChunkCrc(png, header);
  return png;
}

TEST_F(PngReaderTest, AHeaderOfSidesBeyondTheLimitsOrTheFileIsRefusedBeforeItsRowsAreRead) {
  struct Case {
    int line;
    std::uint32_t width, height;
    std::string reason;
  };
  const Case cases[] = {
      {__LINE__, 1, 2000000000, "the image of 1 x 2000000000 pixels is too large"},
      {__LINE__, 2147483647, 1, "the image of 2147483647 x 1 pixels is too large"},  // PNG's largest side
      {__LINE__, 65536, 1, "the image of 65536 x 1 pixels is too large"},
      {__LINE__, 16384, 8193, "the image of 16384 x 8193 pixels is too large"},  // each side fits, not both
      {__LINE__, 0, 5, "cannot be read: Image width is zero in IHDR"},
      {__LINE__, 2147483648u, 1, "cannot be read: PNG unsigned integer out of range"},  // beyond PNG's own limit
      // Within the limits, but 128 MiB of pixels cannot come out of some 70 bytes.
      {__LINE__, 16384, 8192, "cannot be read: the file is too short to hold an image of 16384 x 8192 pixels"},
      {__LINE__, 3, 1, "cannot be read: Not enough image data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WriteFileBytes("t.png", PngClaimingSides(c.width, c.height));
    std::string error;
    EXPECT_FALSE(ValueOf(ReadPng("t.png"), &error).has_value());
    EXPECT_EQ(error, c.reason);
  }
}

// A picture of one grey compresses about as far as deflate goes (over 1000 : 1, of the 1032 it
// allows at most): the file is long enough for it all the same.
TEST_F(PngReaderTest, APictureOfOneGreyCompressedToTheUtmostIsRead) {
  const PngPicture flat{4096, 2048, kGrey, 8, false, std::vector<int>(4096 * 2048, 0), {}, {}, {}};
  const std::vector<std::uint8_t> png = EncodePng(flat);
  ASSERT_GT(4096.0 * 2048 / static_cast<double>(png.size()), 1000.0);
  WriteFileBytes("flat.png", png);
  std::string error;
  const std::optional<SamplePlane> plane = ValueOf(ReadPng("flat.png"), &error);
  ASSERT_TRUE(plane.has_value()) << error;
  EXPECT_EQ(plane->width, 4096);
  EXPECT_EQ(plane->height, 2048);
}

// Reads in parallel, as count --jobs does, keep their pictures and their reasons apart.
TEST_F(PngReaderTest, ConcurrentReadsKeepTheirPlanesAndReasonsApart) {
  const std::vector<std::uint8_t> colour = EncodePng(VariedPngPicture(kRgb, 16, true, false, 40, 30, 11));
  const std::vector<std::uint8_t> grey = EncodePng(VariedPngPicture(kGrey, 8, false, false, 50, 20, 12));
  WriteFileBytes("colour.png", colour);
  WriteFileBytes("grey.png", grey);
  WriteFileBytes("cut.png", std::vector<std::uint8_t>(grey.begin(), grey.end() - 30));
  WriteFileBytes("large.png", PngClaimingSides(65536, 1));
  const std::string names[] = {"colour.png", "grey.png", "cut.png", "large.png"};
  std::optional<SamplePlane> expected[4];
  std::string reasons[4];
  for (int i = 0; i < 4; ++i) expected[i] = ValueOf(ReadPng(names[i]), &reasons[i]);
  ASSERT_TRUE(expected[0] && expected[1] && !expected[2] && !expected[3]);
  std::vector<std::string> differences(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 40; ++round) {
        const int i = (t + round) % 4;
        std::string error;
        const std::optional<SamplePlane> plane = ValueOf(ReadPng(names[i]), &error);
        const std::string difference = plane && expected[i] ? PlaneDifference(*plane, *expected[i])
                                       : plane.has_value() != expected[i].has_value() ? "outcomes differ"
                                       : error != reasons[i] ? "reasons differ: " + error
                                                             : "";
        if (!difference.empty() && differences[t].empty()) differences[t] = names[i] + ": " + difference;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::string& difference : differences) EXPECT_EQ(difference, "");
}

// The import tells a PNG by its signature: one of another name is read by libpng all the same,
// and a file of another kind named .png still goes to libvips.
TEST_F(PngReaderTest, TheImportTellsAPngByItsSignatureNotItsName) {
  const std::vector<std::uint8_t> png = EncodePng(VariedPngPicture(kGrey, 16, false, false, 9, 4, 13));
  WriteFileBytes("frame.tif", png);
  WriteFileBytes("frame.png", png);
  const std::string pgm = "P5\n2 1\n255\n\x10\x20";
  WriteFileBytes("grey.png", std::vector<std::uint8_t>(pgm.begin(), pgm.end()));
  std::string error;
  const std::optional<SamplePlane> direct = ValueOf(ReadPng("frame.png"), &error);
  ASSERT_TRUE(direct.has_value()) << error;
  const Outcome<SamplePlane> misnamed = ReadSourceImage("frame.tif");
  ASSERT_TRUE(static_cast<bool>(misnamed)) << misnamed.reason();
  EXPECT_EQ(PlaneDifference(*misnamed, *direct), "");
  const Outcome<SamplePlane> pgmNamedPng = ReadSourceImage("grey.png");
  ASSERT_TRUE(static_cast<bool>(pgmNamedPng)) << pgmNamedPng.reason();
  ASSERT_EQ(pgmNamedPng->type, SampleType::U8);
  EXPECT_EQ(pgmNamedPng->As<std::uint8_t>()[1], 0x20);
}

}  // namespace

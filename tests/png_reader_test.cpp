#include "image/png_reader.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "image/image_import.h"
#include "image/vips_reader.h"
#include "tests/support/png_files.h"
#include "tests/support/scratch_directory.h"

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
    both.ours = ReadPng(name, &both.ourError);
    both.vips = ReadWithVips(name, &both.vipsError);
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
    const std::optional<SamplePlane> plane = ReadPng("t.png", &error);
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

}  // namespace

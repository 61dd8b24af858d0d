#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "image/image_store.h"
#include "image/pcx_decode.h"
#include "app/pcx_import.h"
#include "platform/byte_reader.h"
#include "screen/graphics.h"
#include "tests/support/harness.h"
#include "tests/support/pcx_writer.h"
#include "tests/support/program_end_capture.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/store_bytes.h"
#include "tests/support/outcome_value.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// --- Decoding one row ---

class PcxDecodeTest : public ScratchDirectoryTest {
 protected:
  static constexpr std::uint8_t kUntouched = 0xEE;
  static constexpr char kNextByte = 0x5A;

  // The line with guard bytes behind it, so that a write past its end shows.
  struct GuardedLine {
    PcxLine line;
    std::array<std::uint8_t, 64> guard;
  };

  // Decodes `encoded` followed by one more byte, and checks that the decoder stopped right
  // before that byte and wrote neither past the row nor past the line.
  static GuardedLine Decode(const std::string& encoded, int bytesPerLine) {
    WriteFileBytes("ROW.PCX", Bytes(encoded + kNextByte));
    ByteReader reader("ROW.PCX");
    GuardedLine decoded;
    decoded.line.fill(kUntouched);
    decoded.guard.fill(kUntouched);
    DecodePcxLine(reader, bytesPerLine, decoded.line);
    EXPECT_EQ(reader.ReadByte(), kNextByte) << "the row must end right after its last byte";
    const auto untouched = [](std::uint8_t b) { return b == kUntouched; };
    EXPECT_TRUE(std::all_of(decoded.guard.begin(), decoded.guard.end(), untouched)) << "written past the line";
    const std::size_t written = std::clamp(bytesPerLine, 0, kPcxLineBytes);
    EXPECT_TRUE(std::all_of(decoded.line.begin() + written, decoded.line.end(), untouched)) << "written past the row";
    return decoded;
  }
};

TEST_F(PcxDecodeTest, DecodesLiteralsAndRuns) {
  struct Case {
    int line;
    std::string encoded;
    int bytesPerLine;
    std::vector<std::uint8_t> pixels;
  };
  const Case cases[] = {
      {__LINE__, "\xC1\x2A", 1, {42}},                              // the shortest run
      {__LINE__, "\xFF\x07", 63, std::vector<std::uint8_t>(63, 7)},  // the longest run
      {__LINE__, "\xC0", 1, {192}},                                  // 192 is a literal, not a run of 0
      {__LINE__, "\xC1\xC0", 1, {192}},                              // how encoders write 192
      {__LINE__, "\x05\xC3\x09\xC0\x01", 6, {5, 9, 9, 9, 192, 1}},
      {__LINE__, "\x01\xC5\x08", 4, {1, 8, 8, 8}},                   // a run passing the row end is cut there
      {__LINE__, "", 0, {}},                                         // no bytes per line: nothing is read
      {__LINE__, "", -3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const GuardedLine decoded = Decode(c.encoded, c.bytesPerLine);
    EXPECT_EQ(std::vector<std::uint8_t>(decoded.line.begin(), decoded.line.begin() + c.pixels.size()), c.pixels);
  }
}

TEST_F(PcxDecodeTest, ARowLongerThanTheLineIsReadWholeAndKeepsItsFirst1000Bytes) {
  std::string encoded;
  std::vector<std::uint8_t> pixels;
  for (int run = 0; run < 19; ++run) {
    encoded += {'\xFF', static_cast<char>(run * 11)};
    pixels.insert(pixels.end(), 63, static_cast<std::uint8_t>(run * 11));
  }
  encoded += "\x01\x02\x03";
  pixels.insert(pixels.end(), {1, 2, 3});
  ASSERT_EQ(pixels.size(), 1200u);
  const GuardedLine decoded = Decode(encoded, 1200);
  EXPECT_TRUE(std::equal(decoded.line.begin(), decoded.line.end(), pixels.begin()));
}

// --- Importing a file ---

class PcxImportTest : public ScratchDirectoryTest {
 protected:
  void SetUp() override {
    ScratchDirectoryTest::SetUp();
    session_.emplace();
    App().imageName = "SUN";
    // What an earlier image left in the store.
    for (int k = 1; k <= kQuadrantCount; ++k) std::fill_n(QuadrantBlock(k), kQuadrantBytes, 0xEE);
  }
  void TearDown() override {
    session_.reset();
    ScratchDirectoryTest::TearDown();
  }

  static void WritePcx(const std::string& bytes) { WriteFileBytes("SUN.PCX", Bytes(bytes)); }

  // The store holds the rows in its upper left corner (what lies beyond it is not looked at)
  // and 0 everywhere else, and SUN.VLS holds the store.
  static void ExpectImported(const PixelRows& rows) {
    for (int y = 1; y <= kImageRows; ++y)
      for (int x = 1; x <= kImageColumns; ++x) {
        const bool covered = y <= static_cast<int>(rows.size()) && x <= static_cast<int>(rows[y - 1].size());
        const int expected = covered ? rows[y - 1][x - 1] : 0;
        if (ReadPixel(x, y) != expected) {
          ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << int{ReadPixel(x, y)} << ", not " << expected;
          return;
        }
      }
    EXPECT_EQ(ReadFileBytes("SUN.VLS"), StoreBytes());
  }

 private:
  std::optional<HeadlessSession> session_;
};

TEST_F(PcxImportTest, StoresTheUpperLeftOfPicturesOfEverySize) {
  struct Case {
    int line;
    int width, height;
  };
  const Case cases[] = {
      {__LINE__, 320, 200},
      {__LINE__, 640, 480},  // columns 513-640 are dropped, rows 481-510 stay 0
      {__LINE__, 600, 600},  // rows 511-600 are decoded and dropped
      {__LINE__, 512, 510},
      {__LINE__, 7, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::filesystem::remove("SUN.VLS");
    const PixelRows picture = TestPicture(c.width, c.height);
    WritePcx(PcxFile(picture));
    EXPECT_TRUE(ImportPcx());
    ExpectImported(picture);
  }
}

TEST_F(PcxImportTest, FindsThePcxFileWithoutRegardToCaseAndLeavesItAsItWas) {
  const std::string file = PcxFile(TestPicture(30, 20));
  WriteFileBytes("sun.pcx", Bytes(file));
  EXPECT_TRUE(ImportPcx());
  EXPECT_EQ(DirectoryNames(), (std::vector<std::string>{"SUN.VLS", "sun.pcx"}));
  EXPECT_EQ(ReadFileBytes("sun.pcx"), Bytes(file));
}

// The grey of a palette entry, written out here from the format's rule: the common value of a
// grey entry, otherwise the luminance rounded half away from zero.
std::uint8_t EntryGrey(const std::array<std::uint8_t, 3>& rgb) {
  if (rgb[0] == rgb[1] && rgb[1] == rgb[2]) return rgb[0];
  return static_cast<std::uint8_t>(std::floor(0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2] + 0.5));
}

PixelRows ThroughPalette(const PixelRows& indices, const PcxPaletteEntries& entries) {
  PixelRows greys = indices;
  for (auto& row : greys)
    for (auto& pixel : row) pixel = EntryGrey(entries[pixel]);
  return greys;
}

TEST_F(PcxImportTest, APaletteThatIsNotTheGreyRampGivesEachIndexItsGrey) {
  PcxPaletteEntries eightGreys = GreyRampEntries();  // indices 0..7 hold the greys of 8 levels
  for (int k = 0; k < 8; ++k) eightGreys[k].fill(static_cast<std::uint8_t>(k * 255 / 7));
  PcxPaletteEntries colours(256);
  for (int k = 0; k < 256; ++k) colours[k] = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(255 - k), static_cast<std::uint8_t>(k * 7)};
  PcxPaletteEntries oneEntryOff = GreyRampEntries();
  oneEntryOff[255] = {255, 255, 254};  // not the ramp: the last entry alone is a colour
  PcxPaletteEntries inverted(256);
  for (int k = 0; k < 256; ++k) inverted[k].fill(static_cast<std::uint8_t>(255 - k));

  PixelRows everyIndex(8, std::vector<std::uint8_t>(32));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 32; ++x) everyIndex[y][x] = static_cast<std::uint8_t>(y * 32 + x);
  PixelRows eightLevels = TestPicture(40, 12);
  for (auto& row : eightLevels)
    for (auto& pixel : row) pixel %= 8;

  struct Case {
    int line;
    PixelRows indices;
    PcxPaletteEntries entries;
  };
  const Case cases[] = {
      {__LINE__, everyIndex, GreyRampEntries()},  // the ramp: every index is its brightness, as always
      {__LINE__, eightLevels, eightGreys},
      {__LINE__, everyIndex, colours},            // luminance, rounded
      {__LINE__, everyIndex, oneEntryOff},
      {__LINE__, everyIndex, inverted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::filesystem::remove("SUN.VLS");
    WritePcx(PcxFile(c.indices, c.entries));
    EXPECT_TRUE(ImportPcx());
    ExpectImported(ThroughPalette(c.indices, c.entries));
  }
}

TEST_F(PcxImportTest, WithoutAPaletteMarkerTheIndicesAreTheBrightness) {
  const PixelRows picture = TestPicture(30, 40);
  std::string rows;
  for (const auto& row : picture) rows += EncodePcxRow(row);
  std::string unmarked = PcxPalette(PcxPaletteEntries(256, {9, 99, 199}));
  unmarked[0] = '\x0B';
  struct Case {
    int line;
    std::string tail;
  };
  const Case cases[] = {
      {__LINE__, ""},        // a version 5 file that ends with its rows
      {__LINE__, unmarked},  // 769 bytes at the end, but no 0x0C before them
      {__LINE__, PcxPalette(PcxPaletteEntries(256, {9, 99, 199})).substr(1)},  // the palette without its marker
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::filesystem::remove("SUN.VLS");
    WritePcx(PcxHeader(PcxFieldsFor(30, 40)) + rows + c.tail);
    EXPECT_TRUE(ImportPcx());
    ExpectImported(picture);
  }
}

// The in-memory decoding of the command line (count, import) reads the same file as the window's
// conversion does.
void ExpectDecodedInMemory(const std::string& file, const PixelRows& rows) {
  std::string error;
  const std::vector<std::uint8_t> bytes = Bytes(file);
  const std::optional<GreyImage> grey = ValueOf(DecodePcxFile(bytes), &error);
  ASSERT_TRUE(grey.has_value()) << error;
  ASSERT_EQ(grey->height, static_cast<int>(rows.size()));
  ASSERT_EQ(grey->width, static_cast<int>(rows[0].size()));
  for (std::size_t y = 0; y < rows.size(); ++y)
    ASSERT_TRUE(std::equal(rows[y].begin(), rows[y].end(), grey->pixels.begin() + static_cast<std::ptrdiff_t>(y * rows[y].size())))
        << "row " << y;
}

TEST_F(PcxImportTest, APaletteThatSaysNothingLeavesEveryIndexItsBrightness) {
  PcxPaletteEntries sixBitQuarters(256), sixBitRounded(256);
  for (int k = 0; k < 256; ++k) {
    sixBitQuarters[k].fill(static_cast<std::uint8_t>(k / 4));
    sixBitRounded[k].fill(static_cast<std::uint8_t>(std::lround(63.0 * k / 255.0)));
  }
  PcxPaletteEntries nearlySixBit = sixBitQuarters;
  nearlySixBit[200] = {50, 50, 51};  // one entry off: a palette that is applied
  const PixelRows picture = TestPicture(40, 30);
  struct Case {
    int line;
    PcxPaletteEntries entries;
    bool applied;
  };
  const Case cases[] = {
      {__LINE__, PcxPaletteEntries(256, {0, 0, 0}), false},  // all zeros, as some writers leave it
      {__LINE__, PcxPaletteEntries(256, {9, 99, 199}), false},
      {__LINE__, sixBitQuarters, false},  // the old VGA tools' 0..63 ramps
      {__LINE__, sixBitRounded, false},
      {__LINE__, nearlySixBit, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::filesystem::remove("SUN.VLS");
    const std::string file = PcxFile(picture, c.entries);
    const PixelRows expected = c.applied ? ThroughPalette(picture, c.entries) : picture;
    WritePcx(file);
    EXPECT_TRUE(ImportPcx());
    ExpectImported(expected);
    ExpectDecodedInMemory(file, expected);
  }
}

TEST_F(PcxImportTest, TheLast769BytesAreAPaletteOnlyWhenTheImageDataEndBeforeThem) {
  // 320 x 200 without palette, one literal byte a pixel: the file ends with its rows, and the
  // pixel that lies 769 bytes before the end is 12, the palette's marker.
  PixelRows picture(200, std::vector<std::uint8_t>(320));
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) picture[y][x] = static_cast<std::uint8_t>((x * 7 + y * 11) % 170 + 20);
  picture[197][191] = 12;
  std::string rows;
  for (const auto& row : picture) rows += EncodePcxRow(row);
  const std::string bare = PcxHeader(PcxFieldsFor(320, 200)) + rows;
  ASSERT_EQ(bare.size(), 128u + 320u * 200u) << "every pixel is one literal byte";
  ASSERT_EQ(bare[bare.size() - 769], 12);

  // A real palette right after the same rows, and one whose marker the rows take as their last
  // pixel.
  PcxPaletteEntries inverted(256);
  for (int k = 0; k < 256; ++k) inverted[k].fill(static_cast<std::uint8_t>(255 - k));
  const std::string palette = PcxPalette(inverted);
  PixelRows lastPixelTwelve = picture;  // the rows take the palette's marker as their last pixel
  lastPixelTwelve[199][319] = 12;
  struct Case {
    int line;
    std::string file;
    PixelRows expected;
  };
  const Case cases[] = {
      {__LINE__, bare, picture},
      {__LINE__, bare + palette, ThroughPalette(picture, inverted)},
      {__LINE__, bare.substr(0, bare.size() - 1) + palette, lastPixelTwelve},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::filesystem::remove("SUN.VLS");
    WritePcx(c.file);
    EXPECT_TRUE(ImportPcx());
    ExpectImported(c.expected);
    ExpectDecodedInMemory(c.file, c.expected);
  }
}

TEST_F(PcxImportTest, EncodingZeroIsReadAsRowsOfBytes) {
  // Bytes above 192 are pixels here, not runs; rows are padded to an even length.
  PixelRows picture = TestPicture(7, 9);
  picture[0] = {200, 255, 193, 192, 1, 2, 3};
  PcxHeaderFields fields = PcxFieldsFor(7, 9);
  fields.bytesPerLine = 8;
  std::string file = PcxHeader(fields);
  file[2] = 0;
  for (const auto& row : picture) {
    file.append(row.begin(), row.end());
    file += '\xEE';
  }
  WritePcx(file + PcxPalette());
  EXPECT_TRUE(ImportPcx());
  ExpectImported(picture);
}

TEST_F(PcxImportTest, ATruncatedFileEndsWithError100AndWritesNothing) {
  const PixelRows picture = TestPicture(600, 600);
  std::string file = PcxHeader(PcxFieldsFor(600, 600));
  for (int y = 0; y < 589; ++y) file += EncodePcxRow(picture[y]);
  file += EncodePcxRow(picture[589]).substr(0, 100);
  struct Case {
    int line;
    std::string bytes;
  };
  const Case cases[] = {
      {__LINE__, file},                      // ends in row 590, past the rows the store holds
      {__LINE__, PcxHeader({}).substr(0, 100)},  // ends in the header
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WritePcx(c.bytes);
    const ProgramEnd end = CaptureProgramEnd([] { ImportPcx(); });
    EXPECT_EQ(end.exitCode, 100);
    EXPECT_EQ(end.consoleLines.rfind(RuntimeErrorLine(100), 0), 0u) << end.consoleLines;
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"SUN.PCX"});
  }
}

TEST_F(PcxImportTest, TheWaitTextStaysWhenTheLastRowLeavesItShown) {
  enum class Status { Untouched, Shown, Blank };
  struct Case {
    int line;
    int rows;
    Status status;
  };
  const Case cases[] = {
      {__LINE__, 4, Status::Untouched},  // fewer than 5 rows never touch the status line
      {__LINE__, 5, Status::Shown},
      {__LINE__, 23, Status::Blank},     // cleared after row 20
      {__LINE__, 27, Status::Shown},     // shown after row 25, nothing clears it
      {__LINE__, 30, Status::Blank},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    gfx::SetFillPattern(gfx::kSolidFill, 7);
    gfx::Bar(445, 365, 639, 380);
    WritePcx(PcxFile(TestPicture(16, c.rows)));
    ASSERT_TRUE(ImportPcx());
    switch (c.status) {
      case Status::Untouched: EXPECT_TRUE(AllColour(445, 365, 639, 380, 7)); break;
      case Status::Shown: EXPECT_EQ(TextMismatch(450, 370, "** CAKAJTE **", 15), ""); break;
      case Status::Blank: EXPECT_TRUE(AllColour(445, 365, 639, 380, 0)); break;
    }
  }
}

TEST_F(PcxImportTest, RefusesFilesThatAreNotOneBytePerPixelOrOfAnUnknownEncoding) {
  struct Case {
    int line;
    int bitsPerPixel, planes;
    char encoding;
  };
  const Case cases[] = {
      {__LINE__, 4, 1, 1},  // 16 colours
      {__LINE__, 8, 3, 1},  // 24-bit colour
      {__LINE__, 1, 4, 1},
      {__LINE__, 8, 1, 2},  // an encoding that is neither runs (1) nor none (0)
      {__LINE__, 8, 1, '\xFF'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const PixelRows picture = TestPicture(40, 10);
    PcxHeaderFields fields = PcxFieldsFor(40, 10);
    fields.bitsPerPixel = c.bitsPerPixel;
    fields.planes = c.planes;
    std::string file = PcxHeader(fields);
    file[2] = c.encoding;
    for (const auto& row : picture) file += EncodePcxRow(row);
    WritePcx(file);

    bool messageShown = false;
    headless::SetWaitObserver([&](headless::WaitKind kind, int ms) {
      if (kind == headless::WaitKind::Delay && ms == 1000)
        messageShown |= TextMismatch(450, 360, "!! Zly format PCX !!", 15).empty();
    });
    EXPECT_FALSE(ImportPcx());
    headless::SetWaitObserver({});
    EXPECT_TRUE(messageShown);
    EXPECT_TRUE(AllColour(445, 355, 639, 370, 0)) << "the message is cleared after its time";
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"SUN.PCX"});
    EXPECT_EQ(ReadPixel(1, 1), 0xEE) << "the store keeps the current image";
    EXPECT_EQ(ReadPixel(512, 510), 0xEE);
  }
}

TEST_F(PcxImportTest, AHeaderWithAnOffsetOriginTakesItsTrueWidthAndHeight) {
  const PixelRows picture = TestPicture(30, 12);
  PcxHeaderFields fields{.xmin = 100, .ymin = 200, .xmax = 129, .ymax = 211, .bytesPerLine = 30};
  std::string file = PcxHeader(fields);
  for (const auto& row : picture) file += EncodePcxRow(row);
  // No palette: decoding Ymax + 1 rows would run past the end of the file.
  WritePcx(file);
  EXPECT_TRUE(ImportPcx());
  ExpectImported(picture);
}

TEST_F(PcxImportTest, ColumnsBeyondTheDecodedBytesAreZero) {
  // A first import leaves bright bytes all along the line buffer.
  WritePcx(PcxFile(PixelRows(2, std::vector<std::uint8_t>(20, 200))));
  ASSERT_TRUE(ImportPcx());

  PixelRows picture = TestPicture(12, 3);
  std::string file = PcxHeader({.xmax = 19, .ymax = 2, .bytesPerLine = 12});
  for (const auto& row : picture) file += EncodePcxRow(row);
  WritePcx(file + PcxPalette());
  EXPECT_TRUE(ImportPcx());
  ExpectImported(picture);
}

TEST_F(PcxImportTest, ARunPassingTheRowEndIsCutAndTheNextRowStartsAfterIt) {
  WritePcx(PcxHeader({.xmax = 3, .ymax = 1, .bytesPerLine = 4}) + "\x01\xC5\x08" + "\x02\x03\x04\x05");
  EXPECT_TRUE(ImportPcx());
  ExpectImported({{1, 8, 8, 8}, {2, 3, 4, 5}});
}

TEST_F(PcxImportTest, RowsLongerThanTheLineBufferAreReadWhole) {
  const PixelRows picture = TestPicture(1200, 3);
  WritePcx(PcxFile(picture));
  EXPECT_TRUE(ImportPcx());
  ExpectImported(picture);
}

TEST_F(PcxImportTest, AbsurdSizesGiveAnEmptyImage) {
  struct Case {
    int line;
    PcxHeaderFields fields;
    std::string data;
  };
  const Case cases[] = {
      {__LINE__, {.xmax = 0xFFFF, .ymax = 1, .bytesPerLine = 2}, "\x01\x02\x03\x04"},  // width 0: rows read, nothing kept
      {__LINE__, {.xmin = 5, .xmax = 2, .ymax = 1, .bytesPerLine = 2}, "\x01\x02\x03\x04"},
      {__LINE__, {.xmax = 9, .ymax = 0x7FFF, .bytesPerLine = 10}, ""},                 // Ymax + 1 wraps below 0
      {__LINE__, {.ymin = 0x8000, .xmax = 9, .ymax = 0x7FFF, .bytesPerLine = 10}, ""},  // 65536 rows wrap to 0
      {__LINE__, {.xmax = 9, .ymax = 29999, .bytesPerLine = 0xFFFF}, ""},              // rows of no bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WritePcx(PcxHeader(c.fields) + c.data);
    EXPECT_TRUE(ImportPcx());
    ExpectImported({});
  }
}

// --- Files written by encoders of other projects ---

bool CommandSucceeds(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// A Python interpreter that has Pillow: the one first on the path, or the system's own, which
// Debian's python3-pil serves.
std::optional<std::string> PythonWithPillow() {
  for (const std::string python : {"python3", "/usr/bin/python3"})
    if (CommandSucceeds(python + " -c 'import PIL'")) return python;
  return std::nullopt;
}

// An odd width, and more columns and rows than the store holds.
const PixelRows kEncoderPicture = TestPicture(601, 515);

class PcxFromOtherEncodersTest : public PcxImportTest {
 protected:
  static void WritePgm(const std::string& name, const PixelRows& rows) {
    std::string file = "P5\n" + std::to_string(rows.front().size()) + " " + std::to_string(rows.size()) + "\n255\n";
    for (const auto& row : rows) file.append(row.begin(), row.end());
    WriteFileBytes(name, Bytes(file));
  }

  // Checks what the test relies on: one plane of 8-bit pixels in rows of `bytesPerLine`.
  static void ExpectLayout(int bytesPerLine) {
    const std::vector<std::uint8_t> file = ReadFileBytes("SUN.PCX");
    ASSERT_GE(file.size(), 128u);
    EXPECT_EQ(file[3], 8);
    EXPECT_EQ(file[65], 1);
    EXPECT_EQ(file[66] | file[67] << 8, bytesPerLine);
  }
};

TEST_F(PcxFromOtherEncodersTest, ImageMagickPaletteFileDecodesToItsGreyLevels) {
  if (!CommandSucceeds("convert -version"))
    GTEST_SKIP() << "ImageMagick's convert is not installed (imagemagick, scripts/install-deps.sh)";
  WritePgm("picture.pgm", kEncoderPicture);
  // From a grey PNG, convert writes one plane of palette indices with a grey ramp as palette,
  // so that each index is its grey level; its rows are exactly the width long.
  ASSERT_TRUE(CommandSucceeds("convert picture.pgm picture.png"));
  ASSERT_TRUE(CommandSucceeds("convert picture.png -set colorspace sRGB -type Palette SUN.PCX"));
  ExpectLayout(601);
  EXPECT_TRUE(ImportPcx());
  ExpectImported(kEncoderPicture);
}

TEST_F(PcxFromOtherEncodersTest, ImageMagickEightLevelPaletteFileDecodesToItsGreyLevels) {
  if (!CommandSucceeds("convert -version"))
    GTEST_SKIP() << "ImageMagick's convert is not installed (imagemagick, scripts/install-deps.sh)";
  PixelRows picture = TestPicture(61, 23);
  for (auto& row : picture)
    for (auto& pixel : row) pixel = static_cast<std::uint8_t>(pixel % 8 * 255 / 7);
  WritePgm("picture.pgm", picture);
  // With few levels convert stores the indices 0..7 and puts the greys in the palette.
  ASSERT_TRUE(CommandSucceeds("convert picture.pgm picture.png"));
  ASSERT_TRUE(CommandSucceeds("convert picture.png -set colorspace sRGB -colors 8 -type Palette SUN.PCX"));
  ExpectLayout(61);
  const std::vector<std::uint8_t> file = ReadFileBytes("SUN.PCX");
  const std::size_t palette = file.size() - 768;
  ASSERT_EQ(file[palette - 1], 0x0C);
  ASSERT_NE(file[palette + 3 * 7], 7) << "the palette is the grey ramp; the file shows nothing";
  EXPECT_TRUE(ImportPcx());
  ExpectImported(picture);
}

TEST_F(PcxFromOtherEncodersTest, PillowFileWithPaddedRowsDecodesToItsGreyLevels) {
  const std::optional<std::string> python = PythonWithPillow();
  if (!python) GTEST_SKIP() << "Pillow is not installed (python3-pil, scripts/install-deps.sh)";
  WritePgm("picture.pgm", kEncoderPicture);
  ASSERT_TRUE(CommandSucceeds(*python + " -c \"from PIL import Image; Image.open('picture.pgm').save('SUN.PCX')\""));
  ExpectLayout(602);  // Pillow pads each row to an even length
  EXPECT_TRUE(ImportPcx());
  ExpectImported(kEncoderPicture);
}

}  // namespace

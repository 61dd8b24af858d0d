/*
 * Drives the program with scripted keys in a scratch directory whose files are prepared byte by
 * byte, then compares exit code, console lines, messages, screen and directory contents with what
 * is expected. The helpers use relative names, so each test sets up its ScratchDirectory before it
 * writes, lists or reads a file. Result files are made of 12-byte records, two six-byte reals
 * each, and a measurement adds two records. Screen checks work on copies of video page 0 taken at
 * the key waits, one of which is put back into video memory before the text and colour helpers
 * look at it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/real6.h"
#include "platform/video_memory.h"
#include "tests/support/harness.h"
#include "tests/support/message_log.h"
#include "tests/support/pcx_writer.h"

// The whole program, given files that are damaged, absurd, or not files at all: what the user
// gets, and that no file is lost or changed on the way.
namespace {

using Names = std::vector<std::string>;
using Shown = std::vector<std::string>;

// One byte for each pixel of the 512 x 510 image: 512 * 510 = 261120. The tests use this size for
// a complete image and one byte less for a short one.
constexpr std::size_t kVlsBytes = 261120;

// Replaces a file that already exists. A failed assertion here marks the test as failed but
// returns only from this helper, so the calling test goes on.
void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  file << bytes;
  ASSERT_TRUE(file.good()) << name;
}

// A file that cannot be opened gives an empty string, just as an empty file does; NamesHere is
// what tells the two apart.
std::string ReadFile(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The names in the current directory, hidden ones included, in byte order.
Names NamesHere() {
  Names names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The bytes of every regular file in the current directory.
std::map<std::string, std::string> RegularFilesHere() {
  // Only regular files are read. Opening a named pipe that has no writer would block the test
  // itself, and directories and dangling links have no bytes to compare.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFile(entry.path().string());
  return files;
}

// Takes the reals as raw bytes, so a test can store bit patterns that it does not get from
// EncodeReal6. The logarithm of the raster comes first, then that of the count.
std::string RecordBytes(const Real6& lnR, const Real6& lnN) {
  std::string bytes(lnR.begin(), lnR.end());
  return bytes.append(lnN.begin(), lnN.end());
}

std::string RecordBytes(double lnR, double lnN) { return RecordBytes(EncodeReal6(lnR), EncodeReal6(lnN)); }

// A PCX file of 10 x 10 pixels of the value 64 under the given header, with its palette.
std::string PcxWithHeader(const PcxHeaderFields& fields) {
  // The pixel data stays 10 rows of 10 whatever the header claims, so the cases differ in their
  // header alone.
  std::string file = PcxHeader(fields);
  for (int row = 0; row < 10; ++row) file += EncodePcxRow(std::vector<std::uint8_t>(10, 64));
  return file + PcxPalette();
}

std::string Truncated(const std::string& bytes, std::size_t size) { return bytes.substr(0, size); }

// The tests that call this never open the other end, so the program meets a pipe without a writer.
void MakeFifo(const std::string& name) { ASSERT_EQ(::mkfifo(name.c_str(), 0644), 0) << name; }

TEST(BadFilesTest, AnImageThatCannotBeReadEndsTheProgramAndTheFilesStayAsTheyWere) {
  // No palette is appended, so dropping the last 10 bytes loses pixel data, while keeping only 100
  // ends the file inside the 128-byte PCX header.
  std::string pcx = PcxHeader(PcxFieldsFor(40, 30));
  for (const auto& row : TestPicture(40, 30)) pcx += EncodePcxRow(row);
  struct Case {
    // The line of the table row, which SCOPED_TRACE prints to name the failing case.
    int line;
    std::function<void()> make;  // puts the bad entry, and what it needs beside it, in place
    int exitCode;
    std::string detail;
  };
  // Codes 2, 21 and 29 are the Linux error numbers for a missing file, a directory and an illegal
  // seek, matching the texts beside them; data that ends too early gives 100.
  const Case cases[] = {
      {__LINE__, [] { WriteFile("SUN.VLS", ""); }, 100, "SUN.VLS: read past the end of the file"},
      {__LINE__, [] { WriteFile("SUN.VLS", std::string(kVlsBytes - 1, '\x40')); }, 100,
       "SUN.VLS: read past the end of the file"},
      {__LINE__, [] { std::filesystem::create_directory("SUN.VLS"); }, 21, "SUN.VLS: Is a directory"},
      {__LINE__, [] { std::filesystem::create_symlink("GONE.VLS", "SUN.VLS"); }, 2,
       "SUN.VLS: No such file or directory"},
      // A named pipe without a writer reads as an empty file; it must not hold the program.
      {__LINE__, [] { MakeFifo("SUN.VLS"); }, 100, "SUN.VLS: read past the end of the file"},
      {__LINE__, [&] { WriteFile("SUN.PCX", Truncated(pcx, pcx.size() - 10)); }, 100, "SUN.PCX: read past the end of the file"},
      {__LINE__, [&] { WriteFile("SUN.PCX", Truncated(pcx, 100)); }, 100, "SUN.PCX: read past the end of the file"},
      {__LINE__, [] { std::filesystem::create_directory("SUN.PCX"); }, 21, "SUN.PCX: Is a directory"},
      {__LINE__, [] { MakeFifo("SUN.PCX"); }, 100, "SUN.PCX: read past the end of the file"},
      {__LINE__,
       [] {
         // The image has its full size here, so that the run gets past loading it and fails on the
         // result file instead.
         WriteFile("SUN.VLS", std::string(kVlsBytes, '\x40'));
         std::filesystem::create_directory("SUN.DAT");
       },
       21, "SUN.DAT: Is a directory"},
      {__LINE__,
       [] {
         WriteFile("SUN.VLS", std::string(kVlsBytes, '\x40'));
         MakeFifo("SUN.DAT");
       },
       29, "SUN.DAT: Illegal seek"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ScratchDirectory directory;
    WriteFile("GOOD.VLS", std::string(kVlsBytes, '\x80'));
    c.make();
    // Taken after the bad entry is made and before the run, so it holds what the program must
    // leave untouched. GOOD.DAT does not exist yet and is checked by its size instead.
    const std::map<std::string, std::string> before = RegularFilesHere();
    Names expectedNames = NamesHere();
    expectedNames.push_back("GOOD.DAT");
    // NamesHere returns sorted names, so the added one has to be sorted in before the lists can be
    // compared.
    std::sort(expectedNames.begin(), expectedNames.end());

    // A measurement of GOOD, then the bad image.
    const ScriptRun run = RunScript("{Enter}good{Enter}V" "Nsun{Enter}");
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.consoleLines, "Runtime error " + std::to_string(c.exitCode) + "\n" + c.detail + "\n");
    EXPECT_EQ(ReadFile("GOOD.DAT").size(), 24u) << "the open result file keeps its measurement";
    EXPECT_EQ(NamesHere(), expectedNames) << "nothing is written but the measurement of GOOD";
    for (const auto& [name, bytes] : before) EXPECT_EQ(ReadFile(name), bytes) << name;
  }
}

TEST(BadFilesTest, PcxFilesWithAbsurdHeadersGiveABlackImageOrAreRefused) {
  enum class Outcome { BlackImage, Refused };
  struct Case {
    int line;
    PcxHeaderFields fields;
    Outcome outcome;
  };
  // The sizes wrap in 16 bits: 65535 + 1 becomes 0, and 60000 becomes 60000 - 65536 = -5536. The
  // last two rows have plausible sizes and are refused for their pixel layout alone.
  const Case cases[] = {
      {__LINE__, {.xmax = 0xFFFF, .ymax = 9, .bytesPerLine = 10}, Outcome::BlackImage},  // width 0
      {__LINE__, {.xmax = 9, .ymax = 0xFFFF, .bytesPerLine = 10}, Outcome::BlackImage},  // height 0
      {__LINE__, {.xmax = 9, .ymax = 9, .bytesPerLine = 0}, Outcome::BlackImage},        // rows of no bytes
      {__LINE__, {.xmax = 9, .ymax = 9, .bytesPerLine = 60000}, Outcome::BlackImage},    // below 0 in 16 bits
      {__LINE__, {.xmax = 9, .ymax = 9, .bytesPerLine = 10, .bitsPerPixel = 4}, Outcome::Refused},
      {__LINE__, {.xmax = 9, .ymax = 9, .bytesPerLine = 10, .planes = 3}, Outcome::Refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ScratchDirectory directory;
    const std::string pcx = PcxWithHeader(c.fields);
    WriteFile("SUN.PCX", pcx);
    MessageLog messages;
    const ScriptRun run = RunScript("{Enter}sun{Enter}V", messages.Observer());
    // A refused picture does not end the program: both outcomes exit normally.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadFile("SUN.PCX"), pcx);
    if (c.outcome == Outcome::BlackImage) {
      EXPECT_EQ(messages.Shown(), Shown{});
      EXPECT_EQ(NamesHere(), (Names{"SUN.DAT", "SUN.PCX", "SUN.VLS"}));
      // The pixel data in the file is 64 throughout, so an image of zeros shows that none of it
      // was used.
      EXPECT_EQ(ReadFile("SUN.VLS"), std::string(kVlsBytes, '\0'));
      EXPECT_EQ(ReadFile("SUN.DAT").size(), 24u) << "the black image is measured like any other";
    } else {
      EXPECT_EQ(messages.Shown(), (Shown{"!! Zly format PCX !!/1000", "Nedefinovany subor/500"}));
      // After a refusal neither an image file nor a result file is left behind, although the
      // script still presses V.
      EXPECT_EQ(NamesHere(), Names{"SUN.PCX"});
    }
  }
}

TEST(BadFilesTest, AResultFileOf25BytesCountsTwoRecordsAndTheNextMeasurementFollowsThem) {
  ScratchDirectory directory;
  WriteFile("SUN.VLS", std::string(kVlsBytes, '\x40'));
  ASSERT_EQ(RunScript("{Enter}sun{Enter}V").exitCode, 0);
  // The second run measures the same image, so its two records must equal these bytes and can be
  // compared exactly.
  const std::string measurement = ReadFile("SUN.DAT");
  ASSERT_EQ(measurement.size(), 24u);

  // A measurement of rasters 16 and 2 (counts 5 and 150), then a stray byte.
  const std::string record = RecordBytes(std::log(16.0), std::log(5.0)) + RecordBytes(std::log(2.0), std::log(150.0));
  // 25 bytes hold 25 / 12 = 2 whole records with 1 byte over. The new measurement therefore starts
  // at offset 24, and the file ends up 48 bytes long.
  WriteFile("SUN.DAT", record + '\xAB');
  // Each entry is a copy of the page as it stood when the program waited for a key; later drawing
  // does not change it.
  std::vector<video::Page> keyWaits;
  const ScriptRun run = RunScript("{Enter}sun{Enter}L{Esc}V", [&](headless::WaitKind kind, int) {
    if (kind == headless::WaitKind::Key) keyWaits.push_back(video::Vram().pages[0]);
  });
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadFile("SUN.DAT"), record + measurement) << "the stray 25th byte is written over";
  // The wait for Esc, the seventh key, finds the listing of the two records.
  ASSERT_EQ(keyWaits.size(), 9u);
  // Puts the saved page back, because the run has ended and video memory no longer has to show the
  // listing.
  video::Vram().pages[0] = keyWaits[6];
  // ln 16 = 2.77259 and ln 5 = 1.60944; the next entry holds ln 2 = 0.69315 and ln 150 = 5.01064.
  EXPECT_EQ(TextMismatch(30, 403, "2.77259,1.60944", 11), "");
  EXPECT_EQ(TextMismatch(30, 416, "0.69315,5.01064", 11), "");
  // Entries are 13 pixels apart, so a third one would start at y = 429, inside this area.
  EXPECT_TRUE(AllColour(1, 425, 638, 469, 0)) << "no third entry";
}

TEST(BadFilesTest, HugeValuesInTheResultFileAreListedAndGraphed) {
  ScratchDirectory directory;
  WriteFile("SUN.VLS", std::string(kVlsBytes, '\x40'));
  // Written out as bytes to reach the ends of the format; this value and the next differ only in
  // the top bit of the last byte.
  const Real6 largest = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
  const Real6 mostNegative = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  const Real6 exponent255 = {0xFF, 0, 0, 0, 0, 0};
  // Ordinary records stand first and last, so the listing also shows that the extreme ones between
  // them do not upset the entries that follow.
  const std::string records = RecordBytes(4.0, 1.0) + RecordBytes(1e38, -1e38) + RecordBytes(largest, mostNegative) +
                              RecordBytes(exponent255, exponent255) + RecordBytes(2.0, 3.0);
  WriteFile("SUN.DAT", records);

  std::vector<video::Page> keyWaits;
  const ScriptRun run = RunScript("{Enter}sun{Enter}L{Esc}G{Enter}q", [&](headless::WaitKind kind, int) {
    if (kind == headless::WaitKind::Key) keyWaits.push_back(video::Vram().pages[0]);
  });
  EXPECT_EQ(run.exitCode, 0);
  // The script lists and graphs but never measures, so the file must stay the same byte for byte.
  EXPECT_EQ(ReadFile("SUN.DAT"), records);

  // One wait before each of the ten keys: the seventh (Esc) finds the listing, the ninth (Enter)
  // the graph.
  ASSERT_EQ(keyWaits.size(), 10u);
  video::Vram().pages[0] = keyWaits[6];
  EXPECT_EQ(TextMismatch(30, 403, "4.00000,1.00000", 11), "");
  // These entries need only show something in the text colour; their exact digits are not fixed
  // here.
  for (int y : {416, 429, 442}) EXPECT_GT(CountColour(30, y, 639, y + 7, 11), 0) << "entry at y = " << y;
  EXPECT_EQ(TextMismatch(30, 455, "2.00000,3.00000", 11), "");
  video::Vram().pages[0] = keyWaits[8];
  // Only the labels are compared, so this shows that the graph was drawn to its end results
  // without fixing the fitted numbers.
  EXPECT_EQ(TextMismatch(455, 440, "y = ", 15), "");
  EXPECT_EQ(TextMismatch(455, 450, "s = ", 15), "");
}

TEST(BadFilesTest, OnlyTheFirstTwentyCharactersOfALongNameAreTheName) {
  const std::string name = "SUNSPOT0123456789ABC";
  // Both lengths go far beyond the twenty characters kept, and the outcome must be the same for
  // each.
  for (std::size_t typed : {std::size_t{255}, std::size_t{300}}) {
    SCOPED_TRACE(typed);
    ScratchDirectory directory;
    WriteFile(name + ".VLS", std::string(kVlsBytes, '\x40'));
    // A dot after the twentieth character is not seen.
    std::string text = "sunspot0123456789abc.vls";
    // Pads the 24 characters with x up to the wanted length; everything from the dot on lies after
    // the twentieth character.
    text.resize(typed, 'x');
    const ScriptRun run = RunScript("{Enter}" + text + "{Enter}V");
    EXPECT_EQ(run.exitCode, 0);
    // The name was typed in lower case and is kept in upper case.
    EXPECT_EQ(App().imageName, name);
    // With 20 characters there is no room left for ".DAT": the result file is the bare name.
    EXPECT_EQ(NamesHere(), (Names{name, name + ".VLS"}));
    EXPECT_EQ(ReadFile(name).size(), 24u);
  }
}

}  // namespace

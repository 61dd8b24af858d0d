// Damaged pictures that libvips decodes in the decoder's process: refused, the same way each
// time, by the import and by count alike; never read in part.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "image/image_import.h"
#include "tests/support/binary_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/harness.h"
#include "tests/support/measured_run.h"
#include "tests/support/message_log.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/temporary_directory.h"

namespace {

std::uint32_t Little32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// The offset of tile `tile` of a little-endian classic TIFF's first directory.
std::size_t TileOffset(const std::string& tiff, int tile) {
  const std::size_t directory = Little32(tiff, 4);
  const int entries = static_cast<unsigned char>(tiff[directory]) | static_cast<unsigned char>(tiff[directory + 1]) << 8;
  for (int entry = 0; entry < entries; ++entry) {
    const std::size_t at = directory + 2 + 12 * static_cast<std::size_t>(entry);
    const int tag = static_cast<unsigned char>(tiff[at]) | static_cast<unsigned char>(tiff[at + 1]) << 8;
    if (tag == 324) return Little32(tiff, Little32(tiff, at + 8) + 4 * static_cast<std::size_t>(tile));
  }
  ADD_FAILURE() << "the TIFF has no tile offsets";
  return 0;
}

// Writes a 1024 x 1024 16-bit picture of a pattern that deflates poorly as `name`, by libvips'
// command line with `options` (it runs in a process of its own, as libvips started here would load
// its plugin modules for good).
bool WritePattern(const std::string& name, const std::string& options) {
  const std::string python =
      "/usr/bin/python3 -c \"import numpy as np; y, x = np.mgrid[0:1024, 0:1024].astype(np.int64); "
      "p = ((x * 7919 + y * 104729 + x * y) % 65536).astype('>u2'); "
      "open('pattern.pgm', 'wb').write(b'P5 1024 1024 65535\\n' + p.tobytes())\"";
  return std::system((python + " && vips copy pattern.pgm " + ShellQuoted(name + options) + " && rm pattern.pgm").c_str()) == 0;
}

// What a read gave: "read" and what it read, or the reason of the refusal, of which a libvips
// loader's own words are left out, as its threads may come upon two damaged places in either
// order.
std::string Verdict(const std::string& reason) { return reason.starts_with("cannot be read: ") ? "cannot be read" : reason; }

// Every verdict of reading `name` `imports` times through the import and half as often through
// count: each must read the same levels and counts every time, or refuse every time, and both
// must read or both refuse.
void ExpectAlikeEveryTime(const std::string& directory, const std::string& name, int imports, bool refused) {
  std::set<std::string> imported, counted;
  for (int run = 0; run < imports; ++run) {
    const Outcome<ImportedImage> outcome = ReadGreyImage(directory + "/" + name, {});
    imported.insert(outcome ? "read " + std::string(outcome->grey.pixels.begin(), outcome->grey.pixels.end())
                                  : Verdict(outcome.reason().substr(outcome.reason().find(": ") + 2)));
  }
  for (int run = 0; run < imports / 2; ++run) {
    const BinaryRun count = RunBinary(directory, {"count", name});
    const std::string prefix = "korvalumetrika count: " + name + ": ";
    counted.insert(count.exitCode == 0                                     ? "read " + count.out
                   : count.exitCode == 1 && count.err.starts_with(prefix) ? Verdict(count.err.substr(prefix.size(), count.err.find('\n') - prefix.size()))
                                                                          : "count said: " + count.err);
  }
  ASSERT_EQ(imported.size(), 1u) << "the import read it in " << imported.size() << " ways";
  ASSERT_EQ(counted.size(), 1u) << "count read it in " << counted.size() << " ways";
  if (refused) {
    EXPECT_EQ(*imported.begin(), "cannot be read");
    EXPECT_EQ(*counted.begin(), "cannot be read");
  } else {
    EXPECT_TRUE(imported.begin()->starts_with("read ")) << *imported.begin();
    EXPECT_TRUE(counted.begin()->starts_with("read ")) << *counted.begin();
  }
}

}  // namespace

TEST(DamagedPicturesTest, ATiledTiffWithADamagedTileIsRefusedAlikeEveryTime) {
  const TemporaryDirectory directory;
  ASSERT_TRUE(WritePattern("whole.tif", "[tile,tile-width=128,tile-height=128,compression=deflate]"));
  std::string tiff = ReadWholeFile("whole.tif").value();
  // Bytes of the compressed stream of a tile in the last row of tiles overwritten: read in
  // sequence, libvips' threads ask for the tiles of that row together, and the one that does not
  // decode the failing tile itself used to be given the picture without it.
  const std::size_t tile = TileOffset(tiff, 57);
  for (std::size_t i = 0; i < 40; ++i) tiff[tile + 20 + i * 11] = static_cast<char>(i * 37 + 11);
  WriteWholeFile("damaged.tif", tiff);

  ExpectAlikeEveryTime(directory.Path(), "whole.tif", 4, false);
  ExpectAlikeEveryTime(directory.Path(), "damaged.tif", 20, true);

  // Refused quickly and in little memory, by the import command too; the window's N shows its
  // message and goes on; nothing is written.
  if (HaveGnuTime()) {
    for (const char* command : {"import", "count"}) {
      const MeasuredRun run = RunMeasured(".", {command, "damaged.tif"});
      EXPECT_EQ(run.exitCode, 1) << command;
      EXPECT_NE(run.err.find("damaged.tif: cannot be read: "), std::string::npos) << run.err;
      EXPECT_LT(run.peakKilobytes, 300 * 1024) << command;
      EXPECT_LT(run.processorSeconds, 5.0) << command;
    }
  }
  ASSERT_TRUE(WriteWholeFile("moon.tif", tiff));
  MessageLog messages;
  const ScriptRun run = RunScript("{Enter}{Enter}tnmoon{Enter}", messages.Observer());
  EXPECT_EQ(run.exitCode, 0) << run.consoleLines;
  EXPECT_EQ(messages.Shown(), (std::vector<std::string>{"!! Neznamy subor !!/1000", "!! Zly format obrazu !!/1000"}));
  EXPECT_FALSE(EntryExists("moon.VLS"));
}

// A JPEG 2000 code stream carries no check of its code blocks' bytes: damaged ones decode, to
// other values, which the import and count then read alike every time. A code stream cut short
// is refused.
TEST(DamagedPicturesTest, AJpeg2000FileReadsOrIsRefusedAlikeEveryTime) {
  const TemporaryDirectory directory;
  ASSERT_TRUE(WritePattern("whole.jp2", "[lossless,tile-width=256,tile-height=256]"));
  const std::string whole = ReadWholeFile("whole.jp2").value();
  struct Case {
    int line;
    std::string name, bytes;
    bool refused;
  };
  std::string damaged = whole;
  for (std::size_t place : {whole.size() / 8, whole.size() / 2, whole.size() - 600})
    for (std::size_t i = 0; i < 24; ++i) damaged[place + i * 7] = static_cast<char>(i * 53 + 5);
  const Case cases[] = {
      {__LINE__, "whole.jp2", whole, false},
      {__LINE__, "damaged.jp2", damaged, false},
      {__LINE__, "cut.jp2", whole.substr(0, whole.size() / 2), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.name);
    WriteWholeFile(c.name, c.bytes);
    ExpectAlikeEveryTime(directory.Path(), c.name, 6, c.refused);
  }
}

// Files the decoder fuzzer found, which libvips read to other samples each time: a component
// sampled at every 2 x 7 and at every 3 x 1 pixels, and an image that does not start at the
// origin of its tile grid. They are refused from their layout before libvips sees them.
TEST(DamagedPicturesTest, AJpeg2000FileOfALayoutLibvipsMisreadsIsRefused) {
  const TemporaryDirectory directory;
  for (const char* seed : {"subsampled-2x7.jp2", "subsampled-3x1.jp2", "offset-grid.j2k"}) {
    SCOPED_TRACE(seed);
    const std::string input = ReadWholeFile(std::string(KORVA_SOURCE_DIR) + "/fuzz/corpus/decoder_fuzzer/" + seed + ".seed").value();
    const std::string name = std::string(seed).substr(0, std::string(seed).find('.')) + ".jp2";
    WriteWholeFile(name, input.substr(1));  // the fuzz target's first byte chose the name
    ExpectAlikeEveryTime(directory.Path(), name, 6, true);
    const Outcome<ImportedImage> outcome = ReadGreyImage(name, {});
    EXPECT_NE(outcome.reason().find(std::string(seed).starts_with("offset") ? "does not start at the origin" : "sampled at every"), std::string::npos)
        << outcome.reason();
  }
}

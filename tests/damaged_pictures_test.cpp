// Damaged pictures that libvips decodes in the decoder's process: refused, the same way each
// time, by the import and by count alike; never read in part.
#include <gtest/gtest.h>
#include <vips/vips8>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "image/image_import.h"
#include "tests/support/binary_run.h"
#include "tests/support/file_bytes.h"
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

// A 1024 x 1024 16-bit picture of a pattern that deflates poorly.
vips::VImage Pattern() {
  if (VIPS_INIT("korva_tests") != 0) ADD_FAILURE() << "libvips does not start";
  const vips::VImage xy = vips::VImage::xyz(1024, 1024);
  return ((xy[0] * 7919 + xy[1] * 104729 + xy[0] * xy[1]) % 65536).cast(VIPS_FORMAT_USHORT);
}

// Every outcome of reading `name` `imports` times through the import and half as often through
// count.
std::set<std::string> OutcomesOf(const std::string& directory, const std::string& name, int imports) {
  std::set<std::string> outcomes;
  for (int run = 0; run < imports; ++run) {
    const ImportOutcome imported = ReadGreyImage(directory + "/" + name, {});
    outcomes.insert(imported.image ? "read" : imported.error.substr(imported.error.find(": ") + 2));
  }
  for (int run = 0; run < imports / 2; ++run) {
    const BinaryRun counted = RunBinary(directory, {"count", name});
    const std::string prefix = "korvalumetrika count: " + name + ": ";
    outcomes.insert(counted.exitCode == 0 ? "read"
                    : counted.err.starts_with(prefix) ? counted.err.substr(prefix.size(), counted.err.find('\n') - prefix.size())
                                                      : "count said: " + counted.err);
  }
  return outcomes;
}

}  // namespace

TEST(DamagedPicturesTest, ATiledTiffWithADamagedTileIsRefusedAlikeEveryTime) {
  const TemporaryDirectory directory;
  Pattern().tiffsave("whole.tif", vips::VImage::option()->set("tile", true)->set("tile_width", 128)->set("tile_height", 128)->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_DEFLATE));
  std::string tiff = ReadWholeFile("whole.tif").value();
  // Bytes of the compressed stream of a tile in the last row of tiles overwritten: read in
  // sequence, libvips' threads ask for the tiles of that row together, and the one that does not
  // decode the failing tile itself used to be given the picture without it.
  const std::size_t tile = TileOffset(tiff, 57);
  for (std::size_t i = 0; i < 40; ++i) tiff[tile + 20 + i * 11] = static_cast<char>(i * 37 + 11);
  WriteWholeFile("damaged.tif", tiff);

  EXPECT_EQ(OutcomesOf(directory.Path(), "whole.tif", 4), std::set<std::string>{"read"});
  const std::set<std::string> outcomes = OutcomesOf(directory.Path(), "damaged.tif", 20);
  ASSERT_EQ(outcomes.size(), 1u) << ::testing::PrintToString(outcomes);
  EXPECT_TRUE(outcomes.begin()->starts_with("cannot be read: ")) << *outcomes.begin();
}

// A JPEG 2000 code stream carries no check of its code blocks' bytes: damaged ones decode, to
// other values, which the import and count then read alike every time. A code stream cut short
// is refused.
TEST(DamagedPicturesTest, AJpeg2000FileReadsOrIsRefusedAlikeEveryTime) {
  const TemporaryDirectory directory;
  Pattern().jp2ksave("whole.jp2", vips::VImage::option()->set("lossless", true)->set("tile_width", 256)->set("tile_height", 256));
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
    const std::set<std::string> outcomes = OutcomesOf(directory.Path(), c.name, 6);
    ASSERT_EQ(outcomes.size(), 1u) << ::testing::PrintToString(outcomes);
    if (c.refused) EXPECT_TRUE(outcomes.begin()->starts_with("cannot be read: ")) << *outcomes.begin();
    else EXPECT_EQ(*outcomes.begin(), "read");
  }
}

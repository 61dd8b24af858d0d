// Gzip-compressed FITS files are inflated no further than their headers declare: streams of a
// few megabytes that inflate to 4 GiB, built here compressed (the 4 GiB never exist), are
// refused at their header, or read as far as their image, in little time and memory.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "image/image_import.h"
#include "tests/support/file_bytes.h"
#include "tests/support/measured_run.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/fits_bytes.h"
#include "tests/support/header_records.h"

namespace {

constexpr std::size_t kBlock = 2880;
constexpr std::int64_t kFourGiB = std::int64_t{1} << 32;

std::string Header(const std::vector<std::string>& cards) {
  std::string header = HeaderRecords(cards);
  header.resize((header.size() + kBlock - 1) / kBlock * kBlock, ' ');
  return header;
}

// A 16 x 12 image of 16-bit samples x + 16 y, as a FITS file of one HDU.
std::string SmallImage() {
  std::string file = Header({"SIMPLE  =                    T", "BITPIX  =                   16", "NAXIS   =                    2",
                             "NAXIS1  =                   16", "NAXIS2  =                   12", "END"});
  for (int i = 0; i < 16 * 12; ++i) file += {static_cast<char>(i >> 8), static_cast<char>(i & 0xFF)};
  file.resize(file.size() + (kBlock - file.size() % kBlock) % kBlock, '\0');
  return file;
}

// Raw deflate of the bytes, ended with a full flush: byte-aligned and needing nothing before it,
// so such pieces follow one another in one stream.
std::string DeflatedPiece(const std::string& bytes) {
  z_stream stream{};
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::string packed(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  EXPECT_EQ(deflate(&stream, Z_FULL_FLUSH), Z_OK);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

// Writes a gzip stream of `start` followed by `fillerBytes` bytes of `filler`, the filler
// compressed once a mebibyte and repeated, so that it costs a few megabytes on disk.
void WriteGzip(const std::string& name, const std::string& start, std::int64_t fillerBytes, char filler) {
  constexpr std::int64_t kPiece = 1 << 20;
  const std::string fillerPiece(kPiece, filler);
  const std::string packedFiller = DeflatedPiece(fillerPiece);
  const uLong fillerCrc = crc32(0, reinterpret_cast<const Bytef*>(fillerPiece.data()), kPiece);
  std::ofstream out(name, std::ios::binary);
  out.write("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10);
  out << DeflatedPiece(start);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(start.data()), static_cast<uInt>(start.size()));
  for (std::int64_t done = 0; done < fillerBytes; done += kPiece) {
    out << packedFiller;
    crc = crc32_combine(crc, fillerCrc, kPiece);
  }
  out.write("\x03\x00", 2);  // an empty final block
  const std::uint64_t total = start.size() + static_cast<std::uint64_t>(fillerBytes);
  for (std::uint64_t value : {std::uint64_t{crc}, total})
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

using FitsGzipTest = ScratchDirectoryTest;

TEST_F(FitsGzipTest, FourGibibyteStreamsAreReadNoFurtherThanTheirHeaders) {
  if (!HaveGnuTime()) GTEST_SKIP() << "needs GNU time (/usr/bin/time) to measure the runs";
  const std::string emptyPrimary =
      Header({"SIMPLE  =                    T", "BITPIX  =                    8", "NAXIS   =                    0", "EXTEND  =                    T", "END"});
  struct Case {
    int line;
    std::string name, start;
    char filler;
    int exitCode;
    std::string said;  // the start of the line on standard error, or of the output
  };
  const Case cases[] = {
      {__LINE__, "image.fits.gz",
       Header({"SIMPLE  =                    T", "BITPIX  =                    8", "NAXIS   =                    2",
               "NAXIS1  =                65536", "NAXIS2  =                65536", "END"}),
       '\0', 1, "korvalumetrika import: image.fits.gz: the image of 65536 x 65536 pixels is too large"},
      {__LINE__, "table.fits.gz",
       emptyPrimary + Header({"XTENSION= 'BINTABLE'", "BITPIX  =                    8", "NAXIS   =                    2",
                              "NAXIS1  =                65536", "NAXIS2  =                65536", "PCOUNT  =                    0",
                              "GCOUNT  =                    1", "TFIELDS =                    1", "TFORM1  = '65536B  '", "END"}),
       '\0', 1,
       // 4 GiB and the padding to whole blocks.
       "korvalumetrika import: table.fits.gz: its gzip stream declares 4294969920 bytes of data, more than the import takes "
       "(1073741824)"},
      // A header that never ends is inflated as far as the longest header and no further.
      {__LINE__, "endless.fits.gz", Header({"SIMPLE  =                    T"}), ' ', 1,
       "korvalumetrika import: endless.fits.gz: not a readable FITS file"},
      // What follows the image is no header: the image is read.
      {__LINE__, "small.fits.gz", SmallImage(), '\0', 0, "small.fits.gz: 16 x 12 16-bit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    WriteGzip(c.name, c.start, kFourGiB, c.filler);
    const std::vector<std::string> before = DirectoryNames();
    const MeasuredRun run = RunMeasured(".", {"import", c.name});
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ((c.exitCode == 0 ? run.out : run.err).rfind(c.said, 0), 0u) << run.out << run.err;
    EXPECT_LT(run.peakKilobytes, 300 * 1024);
    EXPECT_LT(run.processorSeconds, 5.0);
    if (c.exitCode != 0) {
      EXPECT_EQ(DirectoryNames(), before) << "a refusal writes nothing";
    }
  }
}

TEST_F(FitsGzipTest, TheInflatedImageIsThePlainOne) {
  ASSERT_TRUE(WriteWholeFile("plain.fits", SmallImage()));
  WriteGzip("small.fits.gz", SmallImage(), 0, '\0');
  const Outcome<ImportedImage> plain = ReadGreyImage("plain.fits", {});
  const Outcome<ImportedImage> inflated = ReadGreyImage("small.fits.gz", {});
  ASSERT_TRUE(plain && inflated) << plain.reason() << inflated.reason();
  EXPECT_EQ(inflated->grey.pixels, plain->grey.pixels);
  EXPECT_EQ(inflated->description, plain->description);
}

TEST_F(FitsGzipTest, DamagedAndNestedStreamsAreRefused) {
  WriteGzip("whole.fits.gz", SmallImage(), 0, '\0');
  std::string damaged = ReadWholeFile("whole.fits.gz").value_or("");
  ASSERT_GT(damaged.size(), 40u);
  damaged[20] = static_cast<char>(damaged[20] ^ 0x55);
  ASSERT_TRUE(WriteWholeFile("damaged.fits.gz", damaged));
  WriteGzip("nested.fits.gz", ReadWholeFile("whole.fits.gz").value_or(""), 0, '\0');
  ASSERT_TRUE(WriteWholeFile("zip.fits", "PK\3\4 a zip archive, which CFITSIO would inflate whole"));
  struct Case {
    int line;
    std::string name, reason;
  };
  const Case cases[] = {
      {__LINE__, "damaged.fits.gz", "damaged.fits.gz: a damaged gzip stream ("},
      {__LINE__, "nested.fits.gz", "nested.fits.gz: a compressed stream inside its gzip stream"},
      {__LINE__, "zip.fits", "zip.fits: a compressed file of a kind the import does not inflate (only gzip)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Outcome<ImportedImage> outcome = ReadGreyImage(c.name, {});
    EXPECT_FALSE(static_cast<bool>(outcome));
    EXPECT_EQ(outcome.reason().rfind(c.reason, 0), 0u) << outcome.reason();
  }
}

}  // namespace

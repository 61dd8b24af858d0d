// Tile-compressed FITS files whose headers or tables lie, as astropy writes them and then edited
// here: each is refused with its reason by the reader, the command line and the window, and
// nothing is written; honest ones decode to what astropy decodes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "image/fits/module/fits_reader.h"
#include "image/image_import.h"
#include "tests/support/file_bytes.h"
#include "tests/support/harness.h"
#include "tests/support/image_files.h"
#include "tests/support/measured_run.h"
#include "tests/support/message_log.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/outcome_value.h"

namespace {

// FITS files are built of blocks of 2880 bytes, 36 cards of 80. The primary HDU written here has
// no data and a header of one block, so kBlock is also the offset at which the second header
// starts.
constexpr std::size_t kBlock = 2880;

// Writes the base files and, for the decoding test, astropy's own reading of each image as
// 64-bit reals (NaN where a pixel is undefined), first row first.
constexpr const char* kMakeFiles = R"(
import numpy as np
from astropy.io import fits
y, x = np.mgrid[0:12, 0:16]
levels = ((x * 7 + y * 3) % 40).astype(np.int16)
def save(name, data, compression, **options):
    fits.HDUList([fits.PrimaryHDU(), fits.CompImageHDU(data, compression_type=compression, **options)]).writeto(name)
    read = fits.getdata(name).astype(np.float64)
    read.tofile(name + '.expected')
save('rice.fits', levels, 'RICE_1')
save('plio.fits', levels, 'PLIO_1')
save('hcompress.fits', levels, 'HCOMPRESS_1', tile_shape=(4, 16))
save('gzip1.fits', levels * 800, 'GZIP_1')
save('gzip2.fits', (levels.astype(np.int32) - 20) * 100000, 'GZIP_2')
save('rice8.fits', levels.astype(np.uint8) * 6, 'RICE_1')
save('rice_unsigned.fits', levels.astype(np.uint16) * 1600, 'RICE_1')
reals = (x * 0.37 - y * 1.5).astype(np.float32); reals[3, 4] = np.nan
save('quantized.fits', reals, 'RICE_1')
save('lossless.fits', (x * 1e-3 - y * 2.5e5).astype(np.float64), 'GZIP_2', quantize_level=0)
wcs = fits.CompImageHDU(levels, compression_type='RICE_1'); wcs.header['CTYPE1'] = 'HPLN-TAN'; wcs.header['CRPIX1'] = 8.5
fits.HDUList([fits.PrimaryHDU(), wcs]).writeto('wcs.fits')
blank = levels.copy(); blank[5, 6] = -999
hdu = fits.CompImageHDU(blank, compression_type='RICE_1'); hdu.header['BLANK'] = -999
fits.HDUList([fits.PrimaryHDU(), hdu]).writeto('blank.fits')
np.where(blank == -999, np.nan, blank).astype(np.float64).tofile('blank.fits.expected')
)";

// An unreadable file comes back as an empty string, so in the decoding test a missing expected
// file fails the size check instead of comparing nothing.
std::string Bytes(const std::string& name) { return ReadWholeFile(name).value_or(""); }

// The offset after the header that starts at `start`.
std::size_t HeaderEnd(const std::string& file, std::size_t start) {
  // Works on offsets from the start of the file, which requires `start` to be a multiple of 80
  // from it. Rounding goes to the end of the block that holds END: an END card at 6080 lies in the
  // third block, so the result is 8640, where the data begin.
  std::size_t at = start;
  while (at + 80 <= file.size() && file.compare(at, 8, "END     ") != 0) at += 80;
  return (at / kBlock + 1) * kBlock;
}

// The file with a card of its second header given a new value, as astropy would write it; the
// card `replaced` becomes the card of `key` when it is given.
std::string WithCard(std::string file, const std::string& key, const std::string& value, const std::string& replaced = "") {
  // FITS pads keywords with blanks to 8 characters, and comparing the padded name keeps a short
  // key from matching a longer one: ZNAXIS does not find ZNAXIS1.
  std::string name = key, found = replaced.empty() ? key : replaced;
  name.resize(8, ' ');
  found.resize(8, ' ');
  for (std::size_t at = kBlock; at < HeaderEnd(file, kBlock); at += 80)
    if (file.compare(at, 8, found) == 0) {
      // Short values are set flush right in 20 columns, so "0" gets 19 blanks before it. Longer
      // ones start right after "= ", and a value of 70 characters fills the card to its end. The
      // card stays 80 bytes long, so the header, table and heap keep their offsets and only the
      // one statement becomes false.
      std::string card = name + "= " + std::string(value.size() < 20 ? 20 - value.size() : 0, ' ') + value;
      card.resize(80, ' ');
      return file.replace(at, 80, card);
    }
  // A card that is not there fails the test, since the unchanged file would be an honest one and
  // not the lie its case describes.
  ADD_FAILURE() << "no card " << key;
  return file;
}

std::int64_t CardNumber(const std::string& file, const std::string& key) {
  // Reads the 20 columns after "= " as a whole number, or gives -1 when the second header has no
  // such card.
  std::string name = key;
  name.resize(8, ' ');
  for (std::size_t at = kBlock; at < HeaderEnd(file, kBlock); at += 80)
    if (file.compare(at, 8, name) == 0) return std::stoll(file.substr(at + 10, 20));
  return -1;
}

// The file with big-endian `value` of `bytes` bytes at `offset` of the table's data (its heap
// when `inHeap`).
std::string WithTableNumber(std::string file, bool inHeap, std::size_t offset, std::int64_t value, int bytes) {
  // The heap is taken to follow the table's rows directly, NAXIS1 * NAXIS2 bytes after the start
  // of the data. The lowest byte is written last in place, so 90000 in 4 bytes becomes 00 01 5F
  // 90.
  std::size_t at = HeaderEnd(file, kBlock) + offset;
  if (inHeap) at += static_cast<std::size_t>(CardNumber(file, "NAXIS1") * CardNumber(file, "NAXIS2"));
  for (int i = bytes - 1; i >= 0; --i, value >>= 8) file[at + static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
  return file;
}

// The file up to the card `key` of its second header, the header then filled with blanks to
// the end of its block and the file ended there.
std::string CutBefore(const std::string& file, const std::string& key) {
  // The blanks always run on to a block boundary, so the file has a whole number of blocks and its
  // only oddity is that no END card follows.
  std::string cut = file.substr(0, file.find(key, kBlock));
  cut.resize((cut.size() / kBlock + 1) * kBlock, ' ');
  return cut;
}

// The physical value of the plane's sample `index`, NaN when it is undefined.
double PhysicalValue(const SamplePlane& plane, std::size_t index) {
  // A double holds each of these integer types exactly, so the conversion adds no error to the
  // comparison with astropy's 64-bit values.
  double stored = 0;
  switch (plane.type) {
    case SampleType::U8: stored = plane.As<std::uint8_t>()[index]; break;
    case SampleType::I16: stored = plane.As<std::int16_t>()[index]; break;
    case SampleType::U16: stored = plane.As<std::uint16_t>()[index]; break;
    case SampleType::I32: stored = plane.As<std::int32_t>()[index]; break;
    case SampleType::F32: stored = plane.As<float>()[index]; break;
    case SampleType::F64: stored = plane.As<double>()[index]; break;
  }
  // The blank value is compared with the stored number, before zero and scale are applied, and
  // only for integer samples. Real samples carry their own NaN, which passes through the sum
  // below.
  if (!IsRealSample(plane.type) && plane.blank && static_cast<std::int64_t>(stored) == *plane.blank)
    return std::numeric_limits<double>::quiet_NaN();
  return plane.zero + plane.scale * stored;
}

class HostileFitsTest : public ScratchDirectoryTest {
 protected:
  void SetUp() override {
    ScratchDirectoryTest::SetUp();
    const std::optional<std::string> python = PythonWithAstropy();
    if (!python) GTEST_SKIP() << "needs astropy (python3-astropy, scripts/install-deps.sh)";
    ASSERT_TRUE(WriteWholeFile("make.py", kMakeFiles));
    ASSERT_TRUE(CommandSucceeds(*python + " make.py"));
  }

  // Each lie: a name, the file written and the reason the refusal must give.
  struct Lie {
    // The line of the case in the table below, shown in the trace when a case fails.
    int line;
    std::string name, file, reason;
  };
  std::vector<Lie> Lies() {
    const std::string rice = Bytes("rice.fits"), plio = Bytes("plio.fits"), hcompress = Bytes("hcompress.fits");
    return {
        // The crashes of CFITSIO that these once were: a division by zero, buffers overrun.
        {__LINE__, "rice_tile0.fits", WithCard(rice, "ZTILE1", "0"), "ZTILE1 = 0, less than one pixel"},
        {__LINE__, "plio_tile0.fits", WithCard(plio, "ZTILE1", "0"), "ZTILE1 = 0, less than one pixel"},
        {__LINE__, "hcompress_width1.fits", WithCard(hcompress, "ZNAXIS1", "1"), "HCOMPRESS_1 tiles narrower than 4 pixels along axis 1"},
        {__LINE__, "hcompress_width3.fits", WithCard(hcompress, "ZNAXIS1", "3"), "HCOMPRESS_1 tiles narrower than 4 pixels along axis 1"},
        // CFITSIO turns 0.5 into a tile side of 0, and overruns a buffer reading a text as a number.
        {__LINE__, "tile_half.fits", WithCard(rice, "ZTILE1", "0.5"), "ZTILE1 = 0, less than one pixel"},
        {__LINE__, "text_number.fits", WithCard(rice, "ZVAL2", "(4 / bytes per pixel (1, 2, 4, or 8)"),
         "the card ZVAL2 holds no number where CFITSIO reads one"},
        {__LINE__, "column_name.fits", WithCard(rice, "TTYPE1", std::string(70, 'k')), "the card TTYPE1 holds no string"},
        // CFITSIO overruns the buffer of its message that a whole number is out of range.
        {__LINE__, "axis_beyond_64_bits.fits", WithCard(rice, "ZNAXIS1", std::string(25, '3')),
         "the card ZNAXIS1 holds a whole number beyond 64 bits"},
        {__LINE__, "tile_beyond_64_bits.fits", WithCard(rice, "ZTILE2", "-9223372036854775809"),
         "the card ZTILE2 holds a whole number beyond 64 bits"},
        {__LINE__, "tile_negative.fits", WithCard(rice, "ZTILE2", "-3"), "ZTILE2 = -3, less than one pixel"},
        {__LINE__, "bitpix.fits", WithCard(rice, "ZBITPIX", "12"), "ZBITPIX 12 is no FITS pixel type"},
        {__LINE__, "axes.fits", WithCard(rice, "ZNAXIS", "7"), "ZNAXIS 7 is not 1 to 6"},
        {__LINE__, "compression.fits", WithCard(rice, "ZCMPTYPE", "'LZW_1   '"), "an unknown compression LZW_1"},
        {__LINE__, "rice_block.fits", WithCard(rice, "ZVAL1", "0"), "a RICE_1 block size of 0, not 16 or 32"},
        {__LINE__, "rice_bytes.fits", WithCard(rice, "ZVAL2", "3"), "RICE_1 with 3 bytes a pixel, not 1, 2, 4 or 8"},
        {__LINE__, "hcompress_scale.fits", WithCard(hcompress, "ZVAL1", "-1.0"), "an HCOMPRESS_1 scale of -1.000000"},
        // The table and its heap.
        {__LINE__, "rows.fits", WithCard(rice, "NAXIS2", "11"), "a table of 11 rows for 12 tiles"},
        {__LINE__, "pcount.fits", WithCard(rice, "PCOUNT", "100000"), "a table of tiles larger than the file"},
        {__LINE__, "pcount_past_end.fits", WithCard(rice, "PCOUNT", "2850"), "the table's heap runs past the end of the file"},
        {__LINE__, "theap.fits", WithCard(rice, "THEAP", "5000", "EXTNAME"), "THEAP = 5000 outside the table's data"},
        {__LINE__, "offset.fits", WithTableNumber(rice, false, 4, 90000, 4), "tile 1's data lie outside the heap"},
        {__LINE__, "count.fits", WithTableNumber(rice, false, 8 + 0, 70000, 4), "tile 2's data lie outside the heap"},
        // Tile streams of another size than their tile.
        {__LINE__, "hcompress_stream.fits", WithTableNumber(hcompress, true, 2, 64, 4),
         "tile 1's HCOMPRESS_1 stream is of another size than the tile"},
        {__LINE__, "plio_stream.fits", WithTableNumber(plio, true, 6, 30000, 2), "tile 1's PLIO_1 line list is longer than its stored data"},
        // The list's instructions said to start before it: the decoder read whatever lay there.
        {__LINE__, "plio_first.fits", WithTableNumber(plio, true, 2, -249, 2), "tile 1's PLIO_1 line list starts before its stored data"},
        // A header cut before its END.
        {__LINE__, "unended.fits", CutBefore(rice, "ZCMPTYPE"), "a header without its END"},
    };
  }
};

TEST_F(HostileFitsTest, TileCompressedImagesDecodeToWhatAstropyReads) {
  for (const char* name : {"rice.fits", "plio.fits", "hcompress.fits", "gzip1.fits", "gzip2.fits", "rice8.fits", "rice_unsigned.fits",
                           "quantized.fits", "lossless.fits", "blank.fits"}) {
    SCOPED_TRACE(name);
    const std::string expectedBytes = Bytes(std::string(name) + ".expected");
    std::vector<double> expected(expectedBytes.size() / sizeof(double));
    std::memcpy(expected.data(), expectedBytes.data(), expected.size() * sizeof(double));
    std::string error;
    const std::optional<SamplePlane> plane = ValueOf(ReadFits(name, {}), &error);
    ASSERT_TRUE(plane.has_value()) << error;
    ASSERT_EQ(plane->width * plane->height, static_cast<int>(expected.size()));
    // The reader turns the rows upside down: its bottom row is the file's first.
    int mismatches = 0;
    for (int y = 0; y < plane->height; ++y)
      for (int x = 0; x < plane->width; ++x) {
        const std::size_t read = static_cast<std::size_t>(plane->height - 1 - y) * plane->width + x;
        const double value = PhysicalValue(*plane, read);
        const double want = expected[static_cast<std::size_t>(y) * plane->width + x];
        if (!(value == want || (std::isnan(value) && std::isnan(want)))) ++mismatches;
      }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST_F(HostileFitsTest, TheDecodedImageKeepsItsHeadersCards) {
  std::string error;
  const std::optional<SamplePlane> plane = ValueOf(ReadFits("wcs.fits", {}), &error);
  ASSERT_TRUE(plane.has_value()) << error;
  for (const char* card : {"CTYPE1  = 'HPLN-TAN'", "CRPIX1  =                  8.5", "BITPIX  =                   16"})
    EXPECT_NE(plane->header.find(card), std::string::npos) << card << " in " << plane->header;
  // The sides are the image's, each card once, whatever the decoder made its header of.
  const auto sideCard = [](int axis, int side) {
    const std::string value = std::to_string(side);
    return "NAXIS" + std::to_string(axis) + "  = " + std::string(20 - value.size(), ' ') + value;
  };
  for (const std::string& card : {sideCard(1, plane->width), sideCard(2, plane->height)}) {
    const std::size_t at = plane->header.find(card);
    EXPECT_TRUE(at != std::string::npos && at % 80 == 0) << card << " in " << plane->header;
    EXPECT_EQ(plane->header.find(card.substr(0, 8), at + 1), std::string::npos) << card;
  }
}

TEST_F(HostileFitsTest, EachLieIsRefusedWithItsReason) {
  for (const Lie& lie : Lies()) {
    SCOPED_TRACE(lie.line);
    ASSERT_TRUE(WriteWholeFile(lie.name, lie.file));
    const Outcome<ImportedImage> outcome = ReadGreyImage(lie.name, {});
    EXPECT_FALSE(static_cast<bool>(outcome));
    EXPECT_EQ(outcome.reason(), lie.name + ": damaged FITS file: HDU 2: " + lie.reason);
  }
}

TEST_F(HostileFitsTest, TheCommandsEndWithTheReasonAndWriteNothing) {
  if (!HaveGnuTime()) GTEST_SKIP() << "needs GNU time (/usr/bin/time) to measure the runs";
  std::vector<std::string> lies;
  for (const Lie& lie : Lies()) {
    ASSERT_TRUE(WriteWholeFile(lie.name, lie.file));
    lies.push_back(lie.name);
  }
  // Taken once all the lies are on disk, so that any name added later comes from a command.
  const std::vector<std::string> before = DirectoryNames();
  for (const Lie& lie : Lies()) {
    SCOPED_TRACE(lie.line);
    for (const char* command : {"import", "count"}) {
      // The commands run as separate processes, so their exit code, memory and time can be
      // measured. The limits, 300 MB and 5 seconds, catch a reader that allocates or loops by a
      // false size before it refuses the file.
      const MeasuredRun run = RunMeasured(".", {command, lie.name});
      EXPECT_EQ(run.exitCode, 1) << command;
      EXPECT_NE(run.err.find(lie.name + ": damaged FITS file: HDU 2: " + lie.reason), std::string::npos) << run.err;
      EXPECT_EQ(DirectoryNames(), before) << command << " wrote a file";
      EXPECT_LT(run.peakKilobytes, 300 * 1024) << command;
      EXPECT_LT(run.processorSeconds, 5.0) << command;
      // The list of names would not show a file overwritten in place, so the bytes are compared as
      // well.
      EXPECT_EQ(Bytes(lie.name), lie.file) << "the file is left as it was";
    }
  }
}

TEST_F(HostileFitsTest, ACountBatchCountsTheOthersAndEndsWithOne) {
  if (!HaveGnuTime()) GTEST_SKIP() << "needs GNU time (/usr/bin/time) to run the program";
  // The damaged file stands third of five, so images both before and after it must still be
  // counted.
  ASSERT_TRUE(WriteWholeFile("lie.fits", WithCard(Bytes("rice.fits"), "ZTILE1", "0")));
  const MeasuredRun run = RunMeasured(".", {"count", "rice.fits", "gzip1.fits", "lie.fits", "plio.fits", "hcompress.fits",
                                            "--format", "csv", "--no-header", "--jobs", "4"});
  EXPECT_EQ(run.exitCode, 1);
  std::vector<std::string> counted;
  // Takes the first field of each CSV line and folds neighbouring lines of one image into one
  // entry. An image may thus have several lines, but lines of two images mixed together would show
  // as repeats. The order must be that of the arguments, though four jobs run at once.
  for (std::size_t at = 0; at < run.out.size(); at = run.out.find('\n', at) + 1) {
    const std::string image = run.out.substr(at, run.out.find(',', at) - at);
    if (counted.empty() || counted.back() != image) counted.push_back(image);
  }
  EXPECT_EQ(counted, (std::vector<std::string>{"rice.fits", "gzip1.fits", "plio.fits", "hcompress.fits"})) << run.out;
  EXPECT_EQ(run.err, "korvalumetrika count: lie.fits: damaged FITS file: HDU 2: ZTILE1 = 0, less than one pixel\n");
}

TEST_F(HostileFitsTest, TheWindowsNRefusesTheFileAndSavesNothing) {
  // 261120 bytes are 512 * 510, all of value 16: an honest image to open first, before N is tried
  // on the two damaged files.
  ASSERT_TRUE(WriteWholeFile("A.VLS", std::string(261120, '\x10')));
  ASSERT_TRUE(WriteWholeFile("SUN.fits", WithCard(Bytes("hcompress.fits"), "ZNAXIS1", "3")));
  ASSERT_TRUE(WriteWholeFile("MOON.fits", WithCard(Bytes("rice.fits"), "ZTILE1", "0")));
  MessageLog messages;
  // Both files go through one session, so the second message also shows that the first refusal
  // left the program ready for the next key.
  const ScriptRun run = RunScript("{Enter}a{Enter}nsun{Enter}nmoon{Enter}", messages.Observer());
  EXPECT_EQ(run.exitCode, 0) << run.consoleLines;
  EXPECT_EQ(messages.Shown(), (std::vector<std::string>{"!! Zly format obrazu !!/1000", "!! Zly format obrazu !!/1000"}));
  // Looks for output under the names of both refused images, since a message alone would not rule
  // out a file already written.
  for (const char* written : {"SUN.VLS", "SUN.DAT", "MOON.VLS", "MOON.DAT"}) EXPECT_FALSE(EntryExists(written)) << written;
}

}  // namespace

// FITS headers judged by the standard before any library reads them: the cards, the structure
// keywords, and hostile headers of a solar frame through every path that reads a header (the
// import, count with --relative, --region-arcsec and the header columns), as reproducers and as
// random mutations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "cli/count_options.h"
#include "count/count_image.h"
#include "image/fits/fits_cards.h"
#include "image/fits/fits_hdu.h"
#include "image/image_import.h"
#include "tests/support/binary_run.h"
#include "tests/support/file_bytes.h"
#include "tests/support/fits_bytes.h"
#include "tests/support/header_records.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/synthetic_disk.h"

namespace {

TEST(FitsCardsTest, CommentaryCardsOfOtherBytesAreLeftOutAndAnyOtherRefusesTheHeader) {
  // With a keyword of 8 columns, 70 bytes make 78, and after the 11 columns of a keyword, equals
  // sign and opening quote they make 81 before the closing quote. The bad byte is met long before
  // the end of the card.
  const std::string ff(70, '\xff'), high(70, '\x80');
  struct Case {
    int line;
    std::vector<std::string> cards;
    std::string refusal;   // empty: the header is taken
    std::size_t kept = 0;  // cards kept, END aside
    std::size_t warnings = 0;
  };
  // In the first row three commentary cards are dropped with a warning each, which leaves SIMPLE
  // and BITPIX. The literal "\x80" stands apart from "BJECT" because B is a hexadecimal digit and
  // would otherwise join the escape. That row's refusal names no keyword, since the bad byte is in
  // the keyword itself.
  const Case cases[] = {
      {__LINE__, {"SIMPLE  =                    T", "COMMENT " + ff, "HISTORY " + high, "        " + ff, "BITPIX  =   8"}, "", 2, 3},
      {__LINE__, {"SIMPLE  =                    T", "OBJECT  = '" + ff + "'"}, "card 2 (OBJECT) holds a byte that is not printable ASCII (0xFF in column 12)"},
      {__LINE__, {"SIMPLE  =                    T", "\x80" "BJECT  = 'x'"}, "card 2 holds a byte that is not printable ASCII (0x80 in column 1)"},
      {__LINE__, {"SIMPLE  =                    T", std::string("BITPIX  = \t") + "8"}, "card 2 (BITPIX) holds a byte that is not printable ASCII (0x09 in column 11)"},
      // Nothing after END is read, and blank cards before it are padding.
      {__LINE__, {"SIMPLE  =                    T", "", "", "END", "OBJECT  = '" + ff + "'"}, "", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The five bytes added at the end are less than a card of 80, and must not change the outcome.
    const Outcome<CheckedFitsHeader> checked = CheckFitsHeaderCards(HeaderRecords(c.cards) + "short");
    // One comparison covers both outcomes: a header that is taken gives an empty string, a refused
    // one its reason.
    ASSERT_EQ(checked ? "" : checked.reason(), c.refusal);
    // A refused header has no value to look into.
    if (!checked) continue;
    EXPECT_EQ(checked->CardCount(), c.kept);
    EXPECT_EQ(checked->Warnings().size(), c.warnings);
    // The text ends in an END card of 80 bytes even in the rows whose cards have none.
    EXPECT_EQ(checked->Text().substr(checked->Text().size() - 80, 3), "END");
    for (const char byte : checked->Text()) ASSERT_TRUE(byte >= 0x20 && byte <= 0x7E);
  }
}

// WCSLIB's fitshdr overran a buffer of its own on a card of printable junk found by the mutation
// test below: it reads the cards as the card parser wrote them again.
TEST(FitsCardsTest, CardsAreWrittenAgainFromWhatTheyMeanForWcslib) {
  // Seven of the twelve cards come back, followed by END. Left out are the value that is neither
  // quoted nor a number or logical, the keyword in lower case, the keyword with a space inside,
  // the comment and the card without a value. Trailing comments go as well, while a number keeps
  // its spelling, as in 0.6D0, and doubled quotes stay doubled.
  const Outcome<CheckedFitsHeader> checked = CheckFitsHeaderCards(HeaderRecords({
      "NAXIS1  =                  512 / pixels", "OBJECT  = 'O''Brien' / quoted", "CTYPE1  = HPLN-TAN", "lower   = 1",
      "BAD KEY = 2", "COMMENT  free text", "CDELT1  =     0.6D0", "LONG    = 'first &'", "CONTINUE  'second'",
      "DATE-OBS= 'N''J5,*AB\\+<rWT`3 =o6,RrP*V1\"2RLAsC;]><f[R+Be?<89L>,v{lLQ*n&KV'", "EMPTY   =", "FLAG    =  T"}));
  ASSERT_TRUE(checked) << checked.reason();
  EXPECT_EQ(checked->Reserialised(),
            HeaderRecords({FitsCard("NAXIS1", "512"), "OBJECT  = 'O''Brien'", FitsCard("CDELT1", "0.6D0"), "LONG    = 'first &'",
                   "CONTINUE  'second'", "DATE-OBS= 'N''J5,*AB\\+<rWT`3 =o6,RrP*V1\"2RLAsC;]><f[R+Be?<89L>,v{lLQ*n&KV'",
                   FitsCard("FLAG", "T"), "END"}));
  EXPECT_EQ(checked->CardCount(), 12u) << "the header itself keeps every card";
}

TEST(FitsCardsTest, ValuesAreReadByTheStandardsRules) {
  // The defaults given to value_or differ from the expected values, so a value that could not be
  // read fails the comparison instead of passing by chance.
  EXPECT_EQ(FitsInteger(" -42 ").value_or(0), -42);
  EXPECT_EQ(FitsInteger("9223372036854775807").value_or(0), INT64_MAX);
  // One more than the largest 64-bit integer is refused rather than wrapped or clamped.
  EXPECT_FALSE(FitsInteger("9223372036854775808"));
  EXPECT_FALSE(FitsInteger("4.0"));
  EXPECT_EQ(FitsReal("1.5D2").value_or(0), 150.0);
  EXPECT_FALSE(FitsReal("1E400")) << "beyond a double";
  EXPECT_FALSE(FitsReal("NaN"));
  // The doubled quote stands for one quote, and the blanks that pad the end of a string do not
  // belong to it.
  EXPECT_EQ(FitsString("'O''Brien  '").value_or(""), "O'Brien");
  // A slash inside the quotes is part of the value; the comment starts at the first slash after
  // the closing quote.
  EXPECT_EQ(CardValue(HeaderRecords({"OBJECT  = 'a / b' / the comment"})).value_or(""), "'a / b'");
  EXPECT_EQ(CardValue(HeaderRecords({"NAXIS1  =                  512 / pixels"})).value_or(""), "512");
  EXPECT_FALSE(CardValue(HeaderRecords({"COMMENT = 'no value'"})));
}

TEST(FitsHduTest, StructureKeywordsThatBreakTheStandardAreRefusedWithTheReason) {
  const std::string primary = "SIMPLE  =                    T", bitpix = "BITPIX  =                   16";
  struct Case {
    int line;
    std::vector<std::string> cards;
    bool isPrimary;
    std::string refusal;
  };
  // In a primary header NAXISn belongs at card 3 + n, so with two sizes written NAXIS3 is missed
  // as card 6. The sizes 2^62 and 4 multiply to 2^64, which would wrap to 0 in 64 bits. The table
  // has 16 bytes of rows, and adding the largest 64-bit PCOUNT to them overflows too.
  const Case cases[] = {
      {__LINE__, {primary, "BITPIX  =                   12", "NAXIS   =                    0"}, true, "BITPIX = 12 is no FITS pixel type (8, 16, 32, 64, -32 or -64)"},
      {__LINE__, {primary, bitpix, "NAXIS   =                 1000"}, true, "NAXIS = 1000 is not 0 to 999"},
      {__LINE__, {primary, bitpix, "NAXIS   =                   -1"}, true, "NAXIS = -1 is not 0 to 999"},
      {__LINE__, {primary, bitpix, "NAXIS   =                  2.0"}, true, "NAXIS = 2.0 is no whole number"},
      {__LINE__, {primary, bitpix, "NAXIS   =                   20", "NAXIS1  = 1", "NAXIS2  = 1"}, true, "no NAXIS3 as card 6, where the FITS standard puts it"},
      {__LINE__, {primary, bitpix, "NAXIS   =                    2", "NAXIS1  = 'abc'", "NAXIS2  = 1"}, true, "NAXIS1 = 'abc' is no whole number"},
      {__LINE__, {primary, bitpix, "NAXIS   =                    2", "NAXIS1  = -5", "NAXIS2  = 1"}, true, "NAXIS1 = -5 is below 0"},
      {__LINE__, {primary, bitpix, "NAXIS   =                    2", "NAXIS1  = 4611686018427387904", "NAXIS2  = 4"}, true, "a data unit larger than can be counted"},
      {__LINE__, {"XTENSION= 'IMAGE   '", bitpix, "NAXIS   = 2", "NAXIS1  = 4", "NAXIS2  = 4", "PCOUNT  = -1", "GCOUNT  = 1"}, false,
       "an IMAGE extension with PCOUNT = -1 and GCOUNT = 1 (the FITS standard requires 0 and 1)"},
      {__LINE__, {"XTENSION= 'IMAGE   '", bitpix, "NAXIS   = 2", "NAXIS1  = 4", "NAXIS2  = 4", "PCOUNT  = 9223372036854775807", "GCOUNT  = 9223372036854775807"}, false,
       "an IMAGE extension with PCOUNT = 9223372036854775807 and GCOUNT = 9223372036854775807 (the FITS standard requires 0 and 1)"},
      {__LINE__, {"XTENSION= 'BINTABLE'", "BITPIX  = 8", "NAXIS   = 2", "NAXIS1  = 4", "NAXIS2  = 4", "PCOUNT  = 9223372036854775807", "GCOUNT  = 1"}, false,
       "a data unit larger than can be counted"},
      {__LINE__, {"XTENSION= 'IMAGE   '", bitpix, "NAXIS   = 2", "NAXIS1  = 4", "NAXIS2  = 4", "GCOUNT  = 1"}, false, "no PCOUNT as card 6, where the FITS standard puts it"},
      {__LINE__, {bitpix, primary}, true, "the header does not start with SIMPLE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Outcome<CheckedFitsHeader> checked = CheckFitsHeaderCards(HeaderRecords(c.cards));
    // The cards themselves must pass, so that the refusal compared below comes from reading the
    // structure.
    ASSERT_TRUE(checked) << checked.reason();
    const Outcome<FitsHdu> hdu = ReadFitsHdu(*checked, c.isPrimary);
    EXPECT_EQ(hdu ? "" : hdu.reason(), c.refusal);
  }
  // The largest number of axes the standard allows is read.
  std::vector<std::string> many = {primary, bitpix, "NAXIS   =                  999"};
  // Two axes of 8 and 997 axes of 1 keep the data small: 64 samples of 16 bits, 128 bytes, however
  // many axes are multiplied.
  for (int axis = 1; axis <= 999; ++axis) many.push_back(FitsCard("NAXIS" + std::to_string(axis), axis <= 2 ? "8" : "1"));
  const Outcome<FitsHdu> hdu = ReadFitsHdu(*CheckFitsHeaderCards(HeaderRecords(many)), true);
  ASSERT_TRUE(hdu) << hdu.reason();
  EXPECT_EQ(hdu->axes.size(), 999u);
  EXPECT_EQ(hdu->dataBytes, 8 * 8 * 2);
}

// A solar frame of 64 x 64 32-bit reals with helioprojective world coordinates, the disk 25
// pixels in radius at the frame's centre, as cards and data apart so that a test can lie in
// the cards.
struct SolarFrame {
  // The order matters: WithAxes and AsExtension rely on SIMPLE at index 0, NAXIS at 2, and the two
  // sizes at 3 and 4.
  std::vector<std::string> cards;
  std::string data;

  // The data are joined unchanged, whatever the cards claim about their size or type.
  std::string Bytes() const { return FitsHeaderBlocks(cards) + data; }
};

SolarFrame MakeSolarFrame() {
  SolarFrame frame;
  // The header and the drawn disk have to agree. RSUN_OBS of 50 arcsec at 2 arcsec a pixel is the
  // radius of 25 pixels, and CRPIX 32.5, counted from 1, is the centre 31.5, counted from 0, used
  // for the disk below.
  frame.cards = {FitsCard("SIMPLE", "T"), FitsCard("BITPIX", "-32"), FitsCard("NAXIS", "2"), FitsCard("NAXIS1", "64"),
                 FitsCard("NAXIS2", "64"), FitsCard("CTYPE1", "'HPLN-TAN'"), FitsCard("CTYPE2", "'HPLT-TAN'"),
                 FitsCard("CUNIT1", "'arcsec'"), FitsCard("CUNIT2", "'arcsec'"), FitsCard("CDELT1", "2.0"),
                 FitsCard("CDELT2", "2.0"), FitsCard("CRPIX1", "32.5"), FitsCard("CRPIX2", "32.5"), FitsCard("CRVAL1", "0.0"),
                 FitsCard("CRVAL2", "0.0"), FitsCard("RSUN_OBS", "50.0"), FitsCard("DSUN_OBS", "1.496E11"),
                 FitsCard("DATE-OBS", "'2014-01-01T00:00:00'"), FitsCard("TELESCOP", "'SYNTH'"), FitsCard("WAVELNTH", "6173.0")};
  const SyntheticDisk disk = MakeSyntheticDisk(64, 64, 31.5, 31.5, 25, SpotsAlongDiameter(31.5, 31.5, 25, {0.9, 0.6}, 2.5, 5));
  frame.data = FitsDataBlocks(-32, std::vector<double>(disk.intensity.begin(), disk.intensity.end()));
  return frame;
}

// The clean run, the table's cases and the mutations run through the program share these
// arguments, so an output can be compared with the clean one. At 2 arcsec a pixel the region of 80
// arcsec spans 40 of the frame's 64 pixels.
const std::vector<std::string> kCountArguments = {"--relative", "0,0.65", "--relative", "0.65,0.9", "--region-arcsec",
                                                  "-40,-40,40,40", "--format", "csv", "--rasters", "4,2"};

// The frame with the card at `index` replaced (or, past the last card, added).
SolarFrame WithCard(SolarFrame frame, std::size_t index, const std::string& card) {
  if (index < frame.cards.size()) frame.cards[index] = card;
  else frame.cards.push_back(card);
  return frame;
}

SolarFrame WithAxes(SolarFrame frame, int axes, bool writeTheirSizes) {
  // NAXIS1 and NAXIS2 stay in place even when the number of axes is below 2.
  frame.cards[2] = FitsCard("NAXIS", std::to_string(axes));
  std::vector<std::string> sizes;
  // The added axes have size 1, so the 64 x 64 samples still fill the data unit exactly. When the
  // sizes are not to be written the loop does not run, the list stays empty and the insertion
  // below adds nothing.
  for (int axis = 3; writeTheirSizes && axis <= axes; ++axis) sizes.push_back(FitsCard("NAXIS" + std::to_string(axis), "1"));
  // The sizes go right after NAXIS2. Without them card 6 is CTYPE1, which is what the refusal of a
  // missing NAXIS3 rests on.
  frame.cards.insert(frame.cards.begin() + 5, sizes.begin(), sizes.end());
  return frame;
}

// The frame as an IMAGE extension after an empty primary HDU, with its PCOUNT and GCOUNT.
std::string AsExtension(const SolarFrame& frame, const std::string& pcount, const std::string& gcount) {
  std::vector<std::string> cards = frame.cards;
  cards[0] = FitsCard("XTENSION", "'IMAGE   '");
  // After two axes PCOUNT and GCOUNT have to be cards 6 and 7, directly behind NAXIS2.
  cards.insert(cards.begin() + 5, {FitsCard("PCOUNT", pcount), FitsCard("GCOUNT", gcount)});
  // The primary HDU has NAXIS = 0 and so no data: the extension's header follows its header at
  // once, and the extension is HDU 1.
  return FitsHeaderBlocks({FitsCard("SIMPLE", "T"), FitsCard("BITPIX", "8"), FitsCard("NAXIS", "0"), FitsCard("EXTEND", "T")}) +
         FitsHeaderBlocks(cards) + frame.data;
}

using FitsHeaderCheckTest = ScratchDirectoryTest;

// A run on the untouched frame gives the reference. A file whose header is odd but readable must
// give the same csv, apart from its name and HDU; any other must be refused by both commands with
// the expected reason. Neither may leave an unexpected file behind.
TEST_F(FitsHeaderCheckTest, HostileHeadersOfAFrameAreRefusedWithTheirReasonOrReadAsTheFrame) {
  const SolarFrame frame = MakeSolarFrame();
  ASSERT_TRUE(WriteWholeFile("clean.fits", frame.Bytes()));
  const BinaryRun clean = RunBinary(".", [&] {
    std::vector<std::string> arguments = {"count", "clean.fits"};
    arguments.insert(arguments.end(), kCountArguments.begin(), kCountArguments.end());
    return arguments;
  }());
  ASSERT_EQ(clean.exitCode, 0) << clean.err;
  // SYNTH is the frame's TELESCOP. Without this check, two outputs that both lack the header
  // columns would compare as equal.
  ASSERT_NE(clean.out.find(",SYNTH,"), std::string::npos) << "the header columns are there: " << clean.out;
  const std::string ff(70, '\xff');
  struct Case {
    int line;
    std::string name, bytes;
    std::string refusal;  // empty: read as the clean frame
  };
  // The frame has 20 cards, so a card placed at this index is added as card 21, the number the
  // refusal of OBJECT gives.
  const std::size_t end = frame.cards.size();
  const std::vector<Case> cases = {
      // Once a heap overflow in WCSLIB's fitshdr, and an endless loop in wcspih.
      {__LINE__, "comment_ff.fits", WithCard(frame, end, "COMMENT " + ff).Bytes(), ""},
      {__LINE__, "comment_80.fits", WithCard(frame, end, "COMMENT " + std::string(70, '\x80')).Bytes(), ""},
      {__LINE__, "history_blank.fits", WithCard(WithCard(frame, end, "HISTORY " + ff), end + 1, "        " + ff).Bytes(), ""},
      {__LINE__, "object_ff.fits", WithCard(frame, end, "OBJECT  = '" + ff + "'").Bytes(),
       "HDU 0: card 21 (OBJECT) holds a byte that is not printable ASCII (0xFF in column 12)"},
      {__LINE__, "ctype_80.fits", WithCard(frame, 5, "CTYPE1  = 'HPLN-TAN\x80'").Bytes(),
       "HDU 0: card 6 (CTYPE1) holds a byte that is not printable ASCII (0x80 in column 20)"},
      // Once stack smashing and crashes inside CFITSIO: 20 or more axes are read by the standard.
      {__LINE__, "naxis20.fits", WithAxes(frame, 20, true).Bytes(), ""},
      {__LINE__, "naxis999.fits", WithAxes(frame, 999, true).Bytes(), ""},
      {__LINE__, "naxis20_unsized.fits", WithAxes(frame, 20, false).Bytes(), "HDU 0: no NAXIS3 as card 6, where the FITS standard puts it"},
      {__LINE__, "naxis1000.fits", WithAxes(frame, 1000, true).Bytes(), "HDU 0: NAXIS = 1000 is not 0 to 999"},
      // Once read from the header's own bytes.
      {__LINE__, "pcount.fits", AsExtension(frame, "-1", "1"),
       "HDU 1: an IMAGE extension with PCOUNT = -1 and GCOUNT = 1 (the FITS standard requires 0 and 1)"},
      {__LINE__, "gcount.fits", AsExtension(frame, "9223372036854775807", "9223372036854775807"),
       "HDU 1: an IMAGE extension with PCOUNT = 9223372036854775807 and GCOUNT = 9223372036854775807 (the FITS standard requires 0 and 1)"},
      {__LINE__, "extension.fits", AsExtension(frame, "0", "1"), ""},
      // Once "levels -inf..-inf".
      {__LINE__, "bscale.fits", WithCard(frame, end, FitsCard("BSCALE", "1E300")).Bytes(),
       "BSCALE = 1E300 and BZERO give values beyond the range of 64-bit reals"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(WriteWholeFile(c.name, c.bytes));
    // Taken after the case's own file is written, so that a difference later comes from the two
    // commands.
    const std::vector<std::string> before = DirectoryNames();
    std::vector<std::string> arguments = {"count", c.name};
    arguments.insert(arguments.end(), kCountArguments.begin(), kCountArguments.end());
    const BinaryRun count = RunBinary(".", arguments);
    const BinaryRun import = RunBinary(".", {"import", c.name});
    if (c.refusal.empty()) {
      EXPECT_EQ(count.exitCode, 0) << count.err;
      // The expected csv is the clean one with the file name exchanged in each place. Replacing 10
      // characters leaves the comma that was part of the search, and the search resumes behind the
      // new name. For the extension the empty HDU column at each line's end becomes 1, and EXTNAME
      // stays empty.
      std::string expected = clean.out;
      for (std::size_t at = 0; (at = expected.find("clean.fits,", at)) != std::string::npos; at += c.name.size())
        expected.replace(at, 10, c.name);
      // The frame as an extension is HDU 1; the frame alone names none.
      if (c.name == "extension.fits")
        for (std::size_t at = 0; (at = expected.find(",,\n", at)) != std::string::npos; at += 4) expected.replace(at, 3, ",1,\n");
      EXPECT_EQ(count.out, expected);
      EXPECT_EQ(import.exitCode, 0) << import.err;
      // Files ending in .VLS are removed after a successful import, so that the comparison of
      // directory names below holds for accepted files too. The length is tested first because the
      // subtraction would wrap for a shorter name.
      for (const std::string& name : DirectoryNames())
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".VLS") == 0) std::filesystem::remove(name);
    } else {
      EXPECT_EQ(count.exitCode, 1);
      // A refused file adds no row, so the output stops after the first line break of the clean
      // run.
      EXPECT_EQ(count.out, clean.out.substr(0, clean.out.find('\n') + 1)) << "the csv's header line alone";
      EXPECT_EQ(count.err, "korvalumetrika count: " + c.name + ": damaged FITS file: " + c.refusal + "\n");
      EXPECT_EQ(import.exitCode, 1);
      // The import's message is searched for the reason, while that of count is compared as a
      // whole.
      EXPECT_NE(import.err.find(c.name + ": damaged FITS file: " + c.refusal), std::string::npos) << import.err;
    }
    EXPECT_EQ(DirectoryNames(), before) << "nothing is written";
  }
}

// Random lies in the frame's header, in the process (under the sanitizers in their build) and
// some of them through the program: each is read or refused with a reason, never a crash or a
// hang. KORVA_HEADER_MUTATIONS sets how many (a long run takes tens of thousands).
TEST_F(FitsHeaderCheckTest, RandomHeaderMutationsAreReadOrRefusedWithAReason) {
  const char* asked = std::getenv("KORVA_HEADER_MUTATIONS");
  // Without the variable 300 mutations run. The first 40 at most also start the program, which
  // costs a process each.
  const int mutations = asked != nullptr ? std::atoi(asked) : 300;
  const int throughProgram = std::min(mutations, 40);
  const SolarFrame frame = MakeSolarFrame();
  // The seed is fixed, so a failure comes back on the next run of the same build. The generator's
  // state carries over from one mutation to the next, so reaching mutation k again means running
  // those before it.
  std::mt19937_64 random(20270103);
  const auto number = [&](std::int64_t low, std::int64_t high) {
    // Both ends are included. A list index therefore goes up to size - 1, while an index equal to
    // the number of cards makes WithCard add one.
    return std::uniform_int_distribution<std::int64_t>(low, high)(random);
  };
  const auto randomBytes = [&](std::size_t size) {
    std::string bytes(size, ' ');
    for (char& byte : bytes) byte = static_cast<char>(number(0, 255));
    return bytes;
  };
  // Keywords that take a value are 10 bytes long with their equals sign, the others 8, so up to 70
  // bytes of junk still fit a card of 80.
  static const std::vector<std::string> kKeywords = {"COMMENT ", "HISTORY ", "        ", "CTYPE1  = ", "CUNIT2  = ", "CDELT1  = ",
                                                     "CRPIX2  = ", "RSUN_OBS= ", "DSUN_OBS= ", "DATE-OBS= ", "PC1_2   = ",
                                                     "CROTA2  = ", "BSCALE  = ", "BZERO   = ", "BLANK   = ", "WCSAXES = ",
                                                     "CONTINUE", "HGLN_OBS= ", "NAXIS2  = ", "BITPIX  = "};
  // The same selection, region and rasters as in kCountArguments, read once for all mutations. The
  // "--" ends the options before the file name.
  const CountRequest countRequest = ReadCountCommandLine({"--relative", "0,0.65", "--relative", "0.65,0.9", "--region-arcsec",
                                                          "-40,-40,40,40", "--rasters", "4,2", "--", "frame.fits"},
                                                         1).options.request;
  for (int k = 0; k < mutations; ++k) {
    SCOPED_TRACE(k);
    SolarFrame mutated = frame;
    std::string bytes;
    switch (number(0, 5)) {
      case 0:  // a card of random bytes, anywhere
        // The index may be 0, so the random card can also replace SIMPLE or one of the structure
        // keywords.
        mutated = WithCard(mutated, static_cast<std::size_t>(number(0, static_cast<std::int64_t>(frame.cards.size()))), randomBytes(80));
        break;
      case 1:  // a known keyword with a value of random bytes
        // Starting at index 5 leaves the first five cards intact, so the header's structure can
        // still be read and the junk reaches the code behind it. BITPIX and NAXIS2 from the list
        // then appear a second time.
        mutated = WithCard(mutated, static_cast<std::size_t>(number(5, static_cast<std::int64_t>(frame.cards.size()))),
                           kKeywords[static_cast<std::size_t>(number(0, static_cast<std::int64_t>(kKeywords.size()) - 1))] +
                               randomBytes(static_cast<std::size_t>(number(0, 70))));
        break;
      case 2:  // a known keyword with printable junk
        {
          std::string junk = randomBytes(static_cast<std::size_t>(number(0, 70)));
          // The remainder is 0 to 94, which gives 0x20 to 0x7E, the printable range: byte 255
          // leaves 65 and becomes 0x61. Without the cast to unsigned a negative char would land
          // below 0x20.
          for (char& c : junk) c = static_cast<char>(0x20 + static_cast<unsigned char>(c) % 95);
          mutated = WithCard(mutated, static_cast<std::size_t>(number(5, static_cast<std::int64_t>(frame.cards.size()))),
                             kKeywords[static_cast<std::size_t>(number(0, static_cast<std::int64_t>(kKeywords.size()) - 1))] + junk);
        }
        break;
      case 3:  // NAXIS 0..999, its sizes written or not
        mutated = WithAxes(mutated, static_cast<int>(number(0, 999)), number(0, 1) == 1);
        break;
      case 4:  // an IMAGE extension with PCOUNT and GCOUNT that may lie
        // One time in four the value is the largest 64-bit integer, to provoke overflow; otherwise
        // it lies near the legal 0 and 1, so that some extensions are valid.
        bytes = AsExtension(frame, std::to_string(number(0, 3) == 0 ? INT64_MAX : number(-2, 2)),
                            std::to_string(number(0, 3) == 0 ? INT64_MAX : number(-1, 2)));
        break;
      default:  // a header cut or a byte of it changed
        bytes = frame.Bytes();
        // The changed byte lies in the first block of 2880 bytes, which holds the header.
        bytes[static_cast<std::size_t>(number(0, 2879))] = static_cast<char>(number(0, 255));
        // One time in four the file is also cut, at a length from nothing to its full size, so the
        // end may fall in the data as well as in the header.
        if (number(0, 3) == 0) bytes.resize(static_cast<std::size_t>(number(0, static_cast<std::int64_t>(bytes.size()))));
        break;
    }
    // The cases that lie in the cards leave the bytes empty and are put together here. A file cut
    // to nothing also ends up here and is written as the unchanged frame.
    if (bytes.empty()) bytes = mutated.Bytes();
    ASSERT_TRUE(WriteWholeFile("frame.fits", bytes));
    const Outcome<SamplePlane> read = ReadSourceImage("frame.fits");
    // Either outcome will do, but a refusal has to start with the file's name.
    EXPECT_TRUE(read || read.reason().rfind("frame.fits: ", 0) == 0) << read.reason();
    const Outcome<MeasuredImage> counted = CountImageFile(countRequest, "frame.fits");
    EXPECT_TRUE(counted || counted.reason().rfind("frame.fits: ", 0) == 0) << counted.reason();
    if (k < throughProgram) {
      std::vector<std::string> arguments = {"count", "frame.fits"};
      arguments.insert(arguments.end(), kCountArguments.begin(), kCountArguments.end());
      const BinaryRun run = RunBinary(".", arguments);
      // Success and a reported refusal are the two exits allowed; a run ended by a crash gives
      // another code.
      EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode << " " << run.err;
      // Each mutation overwrites the same file, so any second name was written by this run or by
      // an earlier reading in the process.
      EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"frame.fits"});
    }
  }
}

}  // namespace

// The FITS header of a JPEG 2000 file's XML box: the cards it gives, typed as sunpy types the
// values, and nothing from a file whose boxes do not hold together.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "image/jp2_fits_header.h"

namespace {

std::string Card(const std::string& text) {
  std::string card = text;
  card.resize(80, ' ');
  return card;
}

std::string BigEndian32(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

std::string Box(const std::string& type, const std::string& content) {
  return BigEndian32(static_cast<std::uint32_t>(8 + content.size())) + type + content;
}

const std::string kSignature = Box("jP  ", "\r\n\x87\n");
const std::string kXml =
    "<?xml version=\"1.0\"?>\n<meta>\n<fits>\n<NAXIS1>4096</NAXIS1>\n<CDELT1>0.60000000</CDELT1>\n"
    "<DSUN_OBS>1.5202748e+11</DSUN_OBS>\n<CTYPE1>HPLN-TAN</CTYPE1>\n<OBSERVER>O'Neil &amp; co &lt;3&#33;</OBSERVER>\n"
    "<COMMENT>a note</COMMENT>\n<TOO_LONG_KEY>1</TOO_LONG_KEY>\n<NESTED><X>1</X></NESTED>\n<EMPTY/>\n"
    "<LONG>" + std::string(100, 'x') + "</LONG>\n</fits>\n<helioviewer><HV_X>1</HV_X></helioviewer>\n</meta>";

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(Jp2FitsHeaderTest, TheXmlBoxGivesCardsTypedAsSunpyTypesThem) {
  const std::string expected = Card("NAXIS1  =                 4096") + Card("CDELT1  =           0.60000000") +
                               Card("DSUN_OBS=        1.5202748E+11") + Card("CTYPE1  = 'HPLN-TAN'") +
                               Card("OBSERVER= 'O''Neil & co <3!'") + Card("LONG    = '" + std::string(68, 'x') + "'") +
                               Card("END");
  const std::string file = kSignature + Box("ftyp", "jp2 ") + Box("xml ", kXml) + Box("jp2c", "\xff\x4f");
  EXPECT_EQ(FitsCardsOfJp2(Bytes(file)), expected);
  EXPECT_EQ(FitsCardsOfJp2Xml(kXml), expected);
}

TEST(Jp2FitsHeaderTest, BoxesThatDoNotHoldTogetherGiveNoHeader) {
  const std::string xml = Box("xml ", kXml);
  struct Case {
    int line;
    std::string file;
  };
  const Case cases[] = {
      {__LINE__, ""},
      {__LINE__, xml},                                                   // no signature
      {__LINE__, kSignature + xml.substr(0, xml.size() - 1)},            // the box reaches past the end
      {__LINE__, kSignature + BigEndian32(4) + "xml " + kXml},            // shorter than its header
      {__LINE__, kSignature + BigEndian32(1) + "xml " + std::string(8, '\xff') + kXml},  // a 64-bit length past the end
      {__LINE__, kSignature + BigEndian32(1) + "xml "},                   // a 64-bit length cut off
      {__LINE__, kSignature + Box("xml ", "<meta><fits><A>1</A></meta>")},  // no </fits>
      {__LINE__, kSignature + Box("xml ", "<meta><fits><A>1</fits></meta>")},  // an element not closed
      {__LINE__, kSignature + Box("xml ", "<meta><fits><A>&bogus;</A></fits></meta>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(FitsCardsOfJp2(Bytes(c.file)), "");
  }
  // A last box of length 0 runs to the end of the file.
  EXPECT_NE(FitsCardsOfJp2(Bytes(kSignature + BigEndian32(0) + "xml " + kXml)), "");
}

}  // namespace

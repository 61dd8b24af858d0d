#include <gtest/gtest.h>

#include <string>

#include "core/image_names.h"

namespace {

// The hash digits below were computed apart from the program, by
//   h = 0x811c9dc5; for b in stem.encode('latin1'): h = ((h ^ b) * 0x01000193) % 2**32
//   '%05X' % (h & 0xfffff)
// in Python.
TEST(TypedImageNameTest, AValidStemIsTheNameAndAnyOtherIsCutAndHashed) {
  struct Case {
    int line;
    std::string fileName;
    std::string name;
  };
  const Case cases[] = {
      {__LINE__, "sun.fits", "SUN"},
      {__LINE__, "Sun.FITS.GZ", "SUN"},
      {__LINE__, "hmi_ic.fit", "HMI_IC"},
      {__LINE__, "spot.Jpeg", "SPOT"},
      {__LINE__, "SUN.PCX", "SUN"},
      {__LINE__, "sun.vls", "SUN"},
      {__LINE__, "sun", "SUN"},
      {__LINE__, "my spot#2.png", "MY SPOT#2"},
      {__LINE__, "abcdefghijklmnopqrst.tif", "ABCDEFGHIJKLMNOPQRST"},  // 20 characters: still valid
      {__LINE__, "abcdefghijklmnopqrstu.tif", "ABCDEFGHIJKLMN_83B88"},
      {__LINE__, "hmi.Ic_45s.2014.01.01_00_00_45_TAI.continuum.fits", "HMI_IC_45S_201_E8B14"},
      {__LINE__, "hmi.Ic_45s.2014.01.01_00_01_30_TAI.continuum.fits", "HMI_IC_45S_201_C6009"},
      {__LINE__, "aia.lev1.171A_2014-01-01T00_00_11.34Z.image_lev1.fits", "AIA_LEV1_171A__378C1"},
      {__LINE__, "aia.lev1.171A_2014-01-01T00_00_23.34Z.image_lev1.fits", "AIA_LEV1_171A__E74A2"},
      {__LINE__, "AIA20140101_000011_0171.fits", "AIA20140101_00_13EF6"},
      {__LINE__, "sun\xfa.png", "SUN__E2101"},  // a byte outside ASCII is no name character
      {__LINE__, "sun.dat", "SUN_DAT_686AE"},   // not an image extension: the dot stays in the stem
      {__LINE__, ".fits", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string name = TypedImageNameOf(c.fileName);
    EXPECT_EQ(name, c.name);
    if (!name.empty()) {
      EXPECT_TRUE(IsValidImageName(name)) << name;
    }
  }
}

TEST(TypedImageNameTest, TheHashIsFnv1aOf32Bits) {
  EXPECT_EQ(Fnv1a32(""), 0x811C9DC5u);
  EXPECT_EQ(Fnv1a32("a"), 0xE40C292Cu);
  EXPECT_EQ(Fnv1a32("foobar"), 0xBF9CF968u);
}

TEST(ImageNameValidityTest, OnlyWhatThePromptGivesBackAndSelects) {
  for (const char* valid : {"SUN", "A", "MY SPOT", "ABCDEFGHIJKLMNOPQRST", "X_1-2#", "~"}) EXPECT_TRUE(IsValidImageName(valid)) << valid;
  for (const char* invalid : {"", "sun", "SUN.VLS", "A/B", "A*", "A?", "ABCDEFGHIJKLMNOPQRSTU", "A\tB", "A\x1b", "A\x7f",
                              "S\xc3\xbaN"})
    EXPECT_FALSE(IsValidImageName(invalid)) << invalid;
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "core/image_names.h"

namespace {

// The window's own rule, for its stores (.VLS, .PCX) and names without an image extension. The
// hash digits below were computed apart from the program, by
//   h = 0x811c9dc5; for b in stem.encode('latin1'): h = ((h ^ b) * 0x01000193) % 2**32
//   '%05X' % (h & 0xfffff)
// in Python.
TEST(TypedImageNameTest, AStoreKeepsTheWindowsNameAndAnyOtherIsCutAndHashed) {
  struct Case {
    int line;
    std::string fileName;
    std::string name;
  };
  const Case cases[] = {
      {__LINE__, "SUN.PCX", "SUN"},
      {__LINE__, "sun.vls", "SUN"},
      {__LINE__, "sun", "SUN"},
      {__LINE__, "HMI_IC_45S_201_E8B14.VLS", "HMI_IC_45S_201_E8B14"},  // a store of the old 20 characters
      {__LINE__, "HMI_IC_45S_201_E8B14", "HMI_IC_45S_201_E8B14"},      // and its name typed
      {__LINE__, "abcdefghijklmnopqrstu.pcx", "ABCDEFGHIJKLMN_83B88"},
      {__LINE__, "sun.dat", "SUN_DAT_686AE"},  // not an image extension: the dot stays in the stem
      {__LINE__, ".vls", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(TypedImageNameOf(c.fileName), c.name);
  }
}

// The names of imported files. The expected names were made apart from the program, from the
// rule's words, by this Python:
//   def h36(stem):  # FNV-1a 64 modulo 36**6 in base 36
//       h = 0xcbf29ce484222325
//       for b in stem.encode('latin1'): h = ((h ^ b) * 0x100000001b3) % 2**64
//       n, s = h % 36**6, ''
//       for _ in range(6): s, n = '0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ'[n % 36] + s, n // 36
//       return s
//   TIME = re.compile(r'(?<!\d)(19|20)\d\d([-_.]?)(0[1-9]|1[0-2])\2(0[1-9]|[12]\d|3[01])[-_.Tt ]{1,2}'
//                     r'([01]\d|2[0-3])([-_.:]?)([0-5]\d)(?:\6([0-5]\d|60))?')
//   valid stems of at most 16 in capitals; else with m = TIME.search(stem): the first run of two
//   or more letters outside m, its first 3 in capitals, '_', HH MM [SS], h36(stem); else the first
//   9 characters in capitals (others as '_'), '_', h36(stem).
TEST(ImportedImageNameTest, AtMostSixteenCharactersTheTimeWithinTwelveAndAHash) {
  struct Case {
    int line;
    std::string fileName;
    std::string name;
  };
  const Case cases[] = {
      {__LINE__, "sun.fits", "SUN"},
      {__LINE__, "Sun.FITS.GZ", "SUN"},
      {__LINE__, "hmi_ic.fit", "HMI_IC"},
      {__LINE__, "sun.fts", "SUN"},
      {__LINE__, "sun.fits.fz", "SUN"},
      {__LINE__, "sun.FZ", "SUN"},
      {__LINE__, "spot.Jpeg", "SPOT"},
      {__LINE__, "my spot#2.png", "MY SPOT#2"},
      {__LINE__, "abcdefghijklmnop.tif", "ABCDEFGHIJKLMNOP"},  // 16 characters: the stem itself
      {__LINE__, "abcdefghijklmnopq.tif", "ABCDEFGHI_SWCRAK"},
      {__LINE__, "abcdefghijklmnopqrst.tif", "ABCDEFGHI_IZZQZ1"},  // valid, but its .DAT would be cut
      {__LINE__, "hmi.Ic_45s.2014.01.01_00_00_45_TAI.continuum.fits", "HMI_000045WQXCK4"},
      {__LINE__, "hmi.Ic_45s.2014.01.01_00_01_30_TAI.continuum.fits", "HMI_0001306GFZHL"},
      {__LINE__, "aia.lev1.171A_2014-01-01T00_00_11.34Z.image_lev1.fits", "AIA_000011NQALTT"},
      {__LINE__, "aia.lev1.171A_2014-01-01T00_00_23.34Z.image_lev1.fits", "AIA_000023GC1VUQ"},
      {__LINE__, "AIA20140101_000011_0171.fits", "AIA_000011L5CG52"},
      {__LINE__, "2013_06_24__17_31_30_84__SDO_AIA_AIA_193.jp2", "SDO_173130TMBBBN"},  // Helioviewer's
      {__LINE__, "efz20010101.010014.fits", "EFZ_010014EQNDCZ"},
      {__LINE__, "seit_00171_fd_19961211_1900.fits", "SEI_1900UQDEK3"},  // no seconds
      {__LINE__, "20140101T000130Z_hmi_magnetogram.fits", "HMI_0001309PLQUY"},  // the Z is the time's
      {__LINE__, "20140101_000130.png", "20140101_000130"},  // short enough to be its own name
      {__LINE__, "sun 2014-13-01 12:00 not a date really.png", "SUN 2014-_SHP2S7"},  // month 13
      {__LINE__, "sun\xfa.png", "SUN__74OEGX"},  // a byte outside ASCII is no name character
      {__LINE__, ".fits", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::string name = TypedImageNameOf(c.fileName);
    EXPECT_EQ(name, c.name);
    if (!name.empty()) {
      EXPECT_TRUE(IsValidImageName(name)) << name;
      EXPECT_LE(name.size(), 16u);
      EXPECT_EQ(ResultFileNameOf(name), name + ".DAT") << "its result file keeps its extension";
    }
  }
}

// A day of frames every 45 seconds, as an archive names them: every name of its own, and the time
// among the 12 characters S lists.
TEST(ImportedImageNameTest, TheFramesOfASeriesGetNamesOfTheirOwnThatShowTheirTime) {
  std::set<std::string> names;
  for (int k = 0; k < 1000; ++k) {
    const int seconds = 45 * k;
    char stem[64], time[8];
    std::snprintf(time, sizeof time, "%02d%02d%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    std::snprintf(stem, sizeof stem, "hmi.Ic_45s.2014.01.01_%.2s_%.2s_%.2s_TAI.continuum.fits", time, time + 2, time + 4);
    const std::string name = TypedImageNameOf(stem);
    EXPECT_EQ(name.substr(0, 12).find(time), 4u) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 1000u);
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

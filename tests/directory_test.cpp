/*
 * Checks the file-name lookups against real files: letter case is ignored, but the answer is the
 * spelling found on disk. The tests create entries under relative names and the lookups then
 * search the current directory, so both depend on the fixture's working directory. Where several
 * spellings fit, an exact match comes first, then byte order, in which capitals precede small
 * letters.
 */
#include "platform/directory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/scratch_directory.h"

namespace {

class DirectoryTest : public ScratchDirectoryTest {
 protected:
  static void MakeFiles(std::initializer_list<const char*> names) {
    for (const char* name : names) WriteFileBytes(name, {});
  }
};

TEST_F(DirectoryTest, FindEntryMatchesTheWholeNameWithoutRegardToCase) {
  MakeFiles({"sun.vls", "SUNSPOT.VLS"});
  std::filesystem::create_directory("Moon.Vls");
  struct Case {
    int line;
    const char* name;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {__LINE__, "SUN.VLS", "sun.vls"},
      {__LINE__, "sun.vls", "sun.vls"},
      {__LINE__, "MOON.VLS", "Moon.Vls"},  // a directory counts like a file
      {__LINE__, "SUN", std::nullopt},     // no prefix match
      {__LINE__, "SUN.VLSX", std::nullopt},
      {__LINE__, "SUN.DAT", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(FindEntry(c.name), c.found);
  }
}

TEST_F(DirectoryTest, TheExactSpellingWinsOtherwiseTheFirstInByteOrder) {
  // Three spellings side by side need a case-sensitive file system. The bytes order them SUN.VLS,
  // Sun.vls, sun.vls, since U is 0x55 and u is 0x75, so sUN.VLS, which matches none exactly,
  // yields SUN.VLS.
  MakeFiles({"sun.vls", "Sun.vls", "SUN.VLS"});
  EXPECT_EQ(FindEntry("sun.vls"), "sun.vls");
  EXPECT_EQ(FindEntry("Sun.vls"), "Sun.vls");
  EXPECT_EQ(FindEntry("sUN.VLS"), "SUN.VLS");
}

TEST_F(DirectoryTest, FindEntryInSearchesAnotherFolderByTheSameRule) {
  std::filesystem::create_directory("data");
  MakeFiles({"data/sun.fits", "data/Sun.FITS", "data/SUN.VLS", "SUN.DAT"});
  EXPECT_EQ(FindEntryIn("data", "SUN.FITS"), "Sun.FITS") << "the first in byte order";
  EXPECT_EQ(FindEntryIn("data", "sun.fits"), "sun.fits") << "the exact spelling";
  EXPECT_EQ(FindEntryIn("data", "sun.vls"), "SUN.VLS");
  EXPECT_EQ(FindEntryIn("data", "SUN.DAT"), std::nullopt) << "only that folder is searched";
  EXPECT_EQ(FindEntryIn("missing", "SUN.VLS"), std::nullopt) << "a folder that cannot be read holds nothing";
  EXPECT_EQ(FindEntryIn("", "sun.dat"), "SUN.DAT") << "no folder is the current one";
}

TEST_F(DirectoryTest, PatternCharactersSlashesAndTheEmptyNameFindNothing) {
  // Linux allows these characters in names; the search still takes none of them.
  MakeFiles({"a*b.vls", "a?b.vls", "SUN.VLS"});
  for (const char* name : {"a*b.vls", "a?b.vls", "*.VLS", "SUN.VL?", "./SUN.VLS", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FindEntry(name), std::nullopt);
  }
}

TEST_F(DirectoryTest, EntriesEndingWithListsMatchingNamesOfEveryKindInByteOrder) {
  MakeFiles({"b.vls", "A.VLS", "c.VLSX", "d.vl", ".VLS", "X.PCX", "a.Vls"});
  std::filesystem::create_directory("DIR.Vls");
  // The name .VLS is missing although it ends in the suffix: something must stand before it.
  // Capitals sort first, so DIR.Vls comes ahead of a.Vls.
  const std::vector<std::string> expected = {"A.VLS", "DIR.Vls", "a.Vls", "b.vls"};
  EXPECT_EQ(EntriesEndingWith(".VLS"), expected);
  EXPECT_EQ(EntriesEndingWith(".vls"), expected);
}

// Creates nothing, so it relies on the fixture starting in a directory without such names.
TEST_F(DirectoryTest, AnEmptyDirectoryHasNoEntriesEndingInTheSuffix) {
  EXPECT_TRUE(EntriesEndingWith(".VLS").empty());
}

}  // namespace

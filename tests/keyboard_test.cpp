#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/harness.h"

namespace {

TEST(KeyboardTest, ReadWholeKeyTakesBothBytesOfAnExtendedKey) {
  // The script's bytes in order: an arrow, a letter, the extended key whose scan code is 0, the
  // extended key whose scan code is Enter's, and Enter itself.
  HeadlessSession session("{Up}q{Ext 0}{Ext 13}{Enter}");
  struct Expected {
    bool extended;
    std::uint8_t code;
  };
  const std::vector<Expected> expected = {{true, 72}, {false, 'q'}, {true, 0}, {true, 13}, {false, 13}};
  for (std::size_t k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(k);
    const WholeKey key = ReadWholeKey();
    EXPECT_EQ(key.extended, expected[k].extended);
    EXPECT_EQ(key.code, expected[k].code);
    EXPECT_EQ(QueuedKeyCount(), 0) << "nothing of the key is left behind";
  }
}

TEST(KeyboardTest, UpperCaseTurnsOnlyAsciiLowerCaseLetters) {
  struct Case {
    int line;
    std::uint8_t key;
    std::uint8_t upper;
  };
  const Case cases[] = {
      {__LINE__, 'a', 'A'},   {__LINE__, 'z', 'Z'},   {__LINE__, 'm', 'M'},
      {__LINE__, '`', '`'},   // just below 'a'
      {__LINE__, '{', '{'},   // just above 'z'
      {__LINE__, 'A', 'A'},   {__LINE__, '5', '5'},   {__LINE__, 0, 0},
      {__LINE__, 0xE1, 0xE1},  // a byte outside ASCII stays as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(UpperCase(c.key), c.upper);
  }
}

}  // namespace

/*
 * Pins the byte form of result records: a record is two 6-byte reals, a pair is two records, and a
 * file is whole records with perhaps some bytes left over. Encoding is checked against bytes
 * written out by hand, and decoding against those bytes and against prefixes of an encoded file.
 */
#include "core/result_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// 1.0 and 10.0 as the file holds them, and a record of both.
constexpr std::uint8_t kOne[6] = {0x81, 0, 0, 0, 0, 0};
// The first byte is the exponent plus 129, and the last holds the sign bit and the top 7 fraction
// bits. Here 0x84 gives 2^3 and 0x20 gives 32/128, so the value is 8 * 1.25 = 10.
constexpr std::uint8_t kTen[6] = {0x84, 0, 0, 0, 0, 0x20};

std::vector<std::uint8_t> RecordBytes(const std::uint8_t (&lnR)[6], const std::uint8_t (&lnN)[6]) {
  std::vector<std::uint8_t> bytes(lnR, lnR + 6);
  bytes.insert(bytes.end(), lnN, lnN + 6);
  return bytes;
}

TEST(ResultRecordsTest, ARecordIsLnRThenLnNEachASixByteReal) {
  const std::vector<std::uint8_t> bytes = RecordBytes(kOne, kTen);
  const ResultRecordBytes encoded = EncodeResultRecord({1.0, 10.0});
  EXPECT_EQ(std::vector<std::uint8_t>(encoded.begin(), encoded.end()), bytes);
  const ResultRecord decoded = DecodeResultRecord(bytes.data());
  EXPECT_EQ(decoded.lnR, 1.0);
  EXPECT_EQ(decoded.lnN, 10.0);
}

TEST(ResultRecordsTest, APairIsItsTwoRecordsInOrder) {
  const auto pair = EncodeResultPair({1.0, 10.0}, {10.0, 1.0});
  std::vector<std::uint8_t> expected = RecordBytes(kOne, kTen);
  const std::vector<std::uint8_t> second = RecordBytes(kTen, kOne);
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(std::vector<std::uint8_t>(pair.begin(), pair.end()), expected);
}

TEST(ResultRecordsTest, DecodingAFileGivesItsWholeRecordsAndCountsTheBytesAfterThem) {
  std::vector<std::uint8_t> file;
  for (int k = 0; k < 3; ++k) {
    const ResultRecordBytes record = EncodeResultRecord({std::log(8.0 + k), std::log(1000.0 + k)});
    file.insert(file.end(), record.begin(), record.end());
  }
  struct Case {
    int line;
    std::size_t size;
    std::size_t records;
    std::size_t torn;
  };
  // The file holds 36 bytes and each case decodes its first `size` bytes: 25 is two records of 12
  // and 1 byte over.
  const Case cases[] = {
      {__LINE__, 0, 0, 0},
      {__LINE__, 11, 0, 11},  // less than a record is none
      {__LINE__, 12, 1, 0},
      {__LINE__, 25, 2, 1},
      {__LINE__, 36, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const DecodedResultFile decoded = DecodeResultFile(std::span(file.data(), c.size));
    ASSERT_EQ(decoded.records.size(), c.records);
    EXPECT_EQ(decoded.tornBytes, c.torn);
    for (std::size_t k = 0; k < c.records; ++k) {
      // Logarithms are rounded to 39 fraction bits. Near 6.9 one unit of the last place is 2^-37,
      // about 7.3e-12, so the tolerance is little more than one unit.
      EXPECT_NEAR(decoded.records[k].lnR, std::log(8.0 + static_cast<double>(k)), 1e-11);
      EXPECT_NEAR(decoded.records[k].lnN, std::log(1000.0 + static_cast<double>(k)), 1e-11);
    }
  }
}

}  // namespace

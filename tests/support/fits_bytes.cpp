/*
 * Builds header and data units for tests as plain strings, each padded to whole 2880-byte blocks
 * so that they can be joined into a file, without checking that the cards agree with the data.
 */
#include "tests/support/fits_bytes.h"

#include "tests/support/header_records.h"

#include <cstring>

namespace {

constexpr std::size_t kBlock = 2880;

template <typename T>
void AppendBigEndian(std::string& out, T value) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  // Goes from the last byte to the first, which on a little-endian host puts the most significant
  // first.
  for (std::size_t i = sizeof(T); i-- > 0;) out.push_back(static_cast<char>(bytes[i]));
}

}  // namespace

std::string FitsHeaderBlocks(const std::vector<std::string>& cards) {
  std::string header = HeaderRecords(cards) + HeaderRecords({"END"});
  // Rounds up to whole blocks: 160 bytes become 2880, and 2880 stay 2880.
  header.resize((header.size() + kBlock - 1) / kBlock * kBlock, ' ');
  return header;
}

std::string FitsCard(const std::string& keyword, const std::string& value) {
  std::string card = keyword;
  card.resize(8, ' ');
  card += "= ";
  if (!value.empty() && value[0] == '\'') return card + value;
  // The value 16 gets 18 blanks and ends in column 30; a value of 20 or more characters is not
  // cut.
  return card + std::string(value.size() < 20 ? 20 - value.size() : 0, ' ') + value;
}

std::string FitsDataBlocks(int bitpix, const std::vector<double>& values) {
  std::string data;
  for (const double value : values) {
    switch (bitpix) {
      case 8: AppendBigEndian(data, static_cast<std::uint8_t>(value)); break;
      case 16: AppendBigEndian(data, static_cast<std::int16_t>(value)); break;
      case 32: AppendBigEndian(data, static_cast<std::int32_t>(value)); break;
      case 64: AppendBigEndian(data, static_cast<std::int64_t>(value)); break;
      case -32: AppendBigEndian(data, static_cast<float>(value)); break;
      // BITPIX -64, like any value without a case, is written as an 8-byte double.
      default: AppendBigEndian(data, value); break;
    }
  }
  data.resize((data.size() + kBlock - 1) / kBlock * kBlock, '\0');
  return data;
}

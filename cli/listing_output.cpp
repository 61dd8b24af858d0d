/*
 * Forms the lines of many records in one reused buffer and hands them to the stream in large
 * pieces. WriteRecordLines passes each record to the line writer, which appends to the buffer and
 * can take its number texts from the caches in RecordTexts.
 */
#include "cli/listing_output.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

// Doubling keeps the copying small over many appends; the first allocation is at least 64 KiB.
void TextPiece::Grow(std::size_t more) {
  const std::size_t capacity = std::max({capacity_ * 2, size_ + more, std::size_t{1} << 16});
  std::unique_ptr<char[]> data(new char[capacity]);
  if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
  data_ = std::move(data);
  capacity_ = capacity;
}

ValueTexts ValueTextCache::Of(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  // The top 8 bits of the product pick one of the 256 entries, and a colliding value simply
  // replaces the old one. Comparing bits instead of doubles lets a NaN match itself and keeps 0.0
  // and -0.0 apart.
  Entry& entry = entries_[(bits * 0x9E3779B97F4A7C15u) >> 56];
  if (!entry.filled || entry.bits != bits) {
    entry.bits = bits;
    entry.filled = true;
    const auto end = std::to_chars(entry.roundTrip, entry.roundTrip + sizeof entry.roundTrip, value).ptr;
    entry.roundTripLength = static_cast<std::uint8_t>(end - entry.roundTrip);
    const double rounded = std::round(std::exp(value));
    entry.large = std::isfinite(rounded) && rounded >= 0x1p62;
    entry.wholeLength = 0;
    if (std::isfinite(rounded) && !entry.large) {
      const auto wholeEnd = std::to_chars(entry.whole, entry.whole + sizeof entry.whole, static_cast<std::int64_t>(rounded)).ptr;
      entry.wholeLength = static_cast<std::uint8_t>(wholeEnd - entry.whole);
    }
  }
  const std::string_view roundTrip(entry.roundTrip, entry.roundTripLength);
  if (!entry.large) return {roundTrip, {entry.whole, entry.wholeLength}};
  const int length = std::snprintf(large_, sizeof large_, "%.0f", std::round(std::exp(value)));
  return {roundTrip, {large_, static_cast<std::size_t>(length)}};
}

std::string_view ValueTextCache::Whole(std::int64_t value) {
  return {number_, static_cast<std::size_t>(std::to_chars(number_, number_ + sizeof number_, value).ptr - number_)};
}

void WriteRecordLines(const RecordBlockScan& scan, const RecordLineWriter& writeLines, std::ostream& out) {
  // Lines are written out in pieces small enough to stay in the processor's cache.
  constexpr std::size_t kPieceBytes = 1 << 17;
  TextPiece text;
  RecordTexts texts;
  std::int64_t number = 0;
  const auto writeOut = [&] {
    out.write(text.View().data(), static_cast<std::streamsize>(text.View().size()));
    text.Clear();
  };
  scan([&](std::span<const ResultRecord> block) {
    for (const ResultRecord& record : block) {
      writeLines(text, record, number++, texts);
      // Tested between records, so a piece ends with a whole record and may exceed the limit by
      // one record's lines.
      if (text.View().size() >= kPieceBytes) writeOut();
    }
  });
  writeOut();
}

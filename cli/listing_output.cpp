#include "cli/listing_output.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kBufferBytes = 1 << 16;

}  // namespace

ListingOutput::ListingOutput(std::ostream& out) : out_(out), buffer_(new char[kBufferBytes]) {}

ListingOutput::~ListingOutput() { Flush(); }

void ListingOutput::Text(std::string_view text) {
  if (text.size() > kBufferBytes - used_) {
    Flush();
    if (text.size() > kBufferBytes) {
      out_.write(text.data(), static_cast<std::streamsize>(text.size()));
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, text.data(), text.size());
  used_ += text.size();
}

void ListingOutput::Padded(std::string_view text, std::size_t width) {
  if (text.size() < width) {
    const std::size_t blanks = width - text.size();
    if (blanks > kBufferBytes - used_) Flush();
    std::memset(buffer_.get() + used_, ' ', blanks);
    used_ += blanks;
  }
  Text(text);
}

void ListingOutput::EndLine() {
  Text("\n");
  FlushIfFull();
}

void ListingOutput::FlushIfFull() {
  // Full enough: what one line adds fits in the rest but is not known beforehand.
  if (used_ >= kBufferBytes / 2) Flush();
}

void ListingOutput::Flush() {
  out_.write(buffer_.get(), static_cast<std::streamsize>(used_));
  used_ = 0;
}

ValueTexts ValueTextCache::Of(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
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

/*
 * Turns rows of pixels into one complete zlib stream, or nothing if there are no rows or a strip
 * fails. DeflateFilteredRows gives each strip a row range and its own Strip record; DeflateStrip
 * fills that record from the shared, read-only rows. Results are read only after every thread is
 * joined, then appended in row order, since both the bytes and the combined checksum depend on it.
 */
#include "platform/parallel_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <system_error>
#include <thread>

namespace {

constexpr int kFilterUp = 2;
constexpr int kRowsAStrip = 128, kMostStrips = 8;

// One strip's deflated bytes and the Adler-32 of its filtered rows.
struct Strip {
  std::size_t first = 0, end = 0;  // rows
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t size = 0;
  // 1 is the Adler-32 of no bytes, so the running sum starts there.
  uLong adler = 1;
  std::size_t filteredBytes = 0;
  bool ok = false;
};

void DeflateStrip(const std::vector<const std::uint8_t*>& rows, std::size_t rowBytes, bool last, Strip* strip) {
  z_stream stream{};
  // Negative window bits give raw deflate without header or checksum, which would otherwise land
  // in the middle of the joined stream.
  if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  const std::size_t lineBytes = rowBytes + 1;
  strip->filteredBytes = lineBytes * (strip->end - strip->first);
  const uLong bound = deflateBound(&stream, static_cast<uLong>(strip->filteredBytes)) + 16;
  strip->bytes.reset(new std::uint8_t[bound]);
  std::vector<std::uint8_t> line(lineBytes);
  stream.next_out = strip->bytes.get();
  stream.avail_out = static_cast<uInt>(bound);
  bool ok = true;
  for (std::size_t y = strip->first; y < strip->end && ok; ++y) {
    line[0] = kFilterUp;
    const std::uint8_t* row = rows[y];
    // Row 0 has nothing above it and is copied as it is. A later strip's first row subtracts the
    // previous strip's last input row, so no strip waits for another.
    if (y == 0) std::copy_n(row, rowBytes, line.begin() + 1);
    else
      for (std::size_t i = 0; i < rowBytes; ++i) line[i + 1] = static_cast<std::uint8_t>(row[i] - rows[y - 1][i]);
    strip->adler = adler32(strip->adler, line.data(), static_cast<uInt>(lineBytes));
    stream.next_in = line.data();
    stream.avail_in = static_cast<uInt>(lineBytes);
    const bool lastRow = y + 1 == strip->end;
    const int flush = !lastRow ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
    const int result = deflate(&stream, flush);
    // The output buffer is never refilled, so input left over means it ran full and the strip
    // fails.
    ok = (result == Z_OK || result == Z_STREAM_END) && stream.avail_in == 0;
    if (lastRow && last) ok = ok && result == Z_STREAM_END;
  }
  strip->size = bound - stream.avail_out;
  deflateEnd(&stream);
  strip->ok = ok;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> DeflateFilteredRows(const std::vector<const std::uint8_t*>& rows,
                                                             std::size_t rowBytes) {
  const std::size_t height = rows.size();
  if (height == 0) return std::nullopt;
  // With 1000 rows and 16 hardware threads this gives 1000 / 128 = 7 strips; an unknown thread
  // count (0) or a short picture gives 1.
  const std::size_t count = std::clamp<std::size_t>(
      std::min<std::size_t>(std::thread::hardware_concurrency(), height / kRowsAStrip), 1, kMostStrips);
  std::vector<Strip> strips(count);
  for (std::size_t s = 0; s < count; ++s) {
    // Each end equals the next first, so no row is lost: 1000 rows in 7 strips start 0..142,
    // 142..285.
    strips[s].first = height * s / count;
    strips[s].end = height * (s + 1) / count;
  }
  std::vector<std::thread> running;
  for (std::size_t s = 1; s < count; ++s) {
    try {
      running.emplace_back(DeflateStrip, std::cref(rows), rowBytes, s + 1 == count, &strips[s]);
    } catch (const std::system_error&) {
      DeflateStrip(rows, rowBytes, s + 1 == count, &strips[s]);  // no thread to be had
    }
  }
  DeflateStrip(rows, rowBytes, count == 1, &strips[0]);
  for (std::thread& thread : running) thread.join();

  std::size_t total = 2 + 4;
  for (const Strip& strip : strips) {
    if (!strip.ok) return std::nullopt;
    total += strip.size;
  }
  std::vector<std::uint8_t> stream;
  stream.reserve(total);
  stream.push_back(0x78);  // deflate, a window of 32 KiB
  stream.push_back(0x01);  // the quickest level; the header's check bits make it a multiple of 31
  uLong adler = adler32(0, nullptr, 0);
  for (const Strip& strip : strips) {
    stream.insert(stream.end(), strip.bytes.get(), strip.bytes.get() + strip.size);
    adler = adler32_combine(adler, strip.adler, static_cast<z_off_t>(strip.filteredBytes));
  }
  // zlib stores the checksum with its highest byte first.
  for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(static_cast<std::uint8_t>(adler >> shift));
  return stream;
}

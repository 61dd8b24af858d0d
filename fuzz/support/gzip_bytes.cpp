/*
 * Writes one input to the scratch directory twice, plain and gzip-compressed in memory.
 */
#include "fuzz/support/gzip_bytes.h"

#include <zlib.h>

#include "fuzz/support/fuzz_check.h"

std::string Gzipped(std::string_view bytes) {
  z_stream stream{};
  // 15 gives the largest window, 32 KiB; adding 16 makes zlib write a gzip header and trailer.
  deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string packed(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  // One call suffices, since deflateBound sized the output for the whole input.
  Require(deflate(&stream, Z_FINISH) == Z_STREAM_END, "zlib compresses the input");
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  return packed;
}

void WriteFitsPlainAndGzipped(const FuzzScratch& scratch, std::string_view bytes) {
  scratch.WriteFile("F.fits", bytes);
  scratch.WriteFile("G.fits.gz", Gzipped(bytes));
}

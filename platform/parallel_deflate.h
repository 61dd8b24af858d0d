#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The zlib stream of a PNG's image data made on several threads, as pigz makes a gzip file: the
// rows, each behind its filter byte (the row above subtracted, PNG's "Up"), are cut into strips;
// each strip is deflated on a thread of its own at the quickest level, all but the last ending
// on a byte with an empty stored block, so that the pieces laid one after another are one
// deflate stream; the zlib header comes first and the Adler-32 of all the filtered rows, made of
// the strips' own, last. A large picture is so compressed in about the time of its strip.

// `rows[y]` holds `rowBytes` bytes of row y. Nothing when zlib fails.
std::optional<std::vector<std::uint8_t>> DeflateFilteredRows(const std::vector<const std::uint8_t*>& rows,
                                                             std::size_t rowBytes);

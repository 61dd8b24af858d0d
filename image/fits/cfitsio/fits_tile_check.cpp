/*
 * Walks the headers of a FITS file and tests each tile-compressed image by arithmetic on its
 * keywords, descriptors and stream heads, without decompressing a pixel. Control runs from the
 * walk over the HDUs to the test of one image, which goes from keywords to table size, to columns,
 * and last to the stored bytes. The order matters: later steps divide, index and seek with numbers
 * that earlier ones have bounded. Helpers answer with a reason, or an empty string when they find
 * nothing, and the first reason ends the work. Nothing is shared beyond the structs passed along.
 */
#include "image/fits/cfitsio/fits_tile_check.h"

#include <fitsio.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr int kMostTileAxes = 6;  // CFITSIO's MAX_COMPRESS_DIM
// The table of tiles is read in pieces of about this many bytes.
constexpr std::int64_t kTablePieceBytes = 1 << 16;

// Missing and Unreadable are kept apart because a missing keyword may have a default while one
// that is there but cannot be converted, or has no value, may not.
enum class Key { Read, Missing, Unreadable };

// A keyword read as CFITSIO's decompression reads it (the same call and the same conversion).
Key ReadKey(fitsfile* file, int type, const char* name, void* value) {
  // The status starts at 0 on each call, since CFITSIO calls do nothing once it is set; a failed
  // read therefore does not spoil the next. Callers with a default put it in `value` beforehand
  // and count on a missing keyword leaving it there.
  int status = 0;
  fits_read_key(file, type, name, value, nullptr, &status);
  fits_clear_errmsg();
  if (status == 0) return Key::Read;
  return status == KEY_NO_EXIST ? Key::Missing : Key::Unreadable;
}

std::string Numbered(const char* name, int n) { return name + std::to_string(n); }

// True when the product fits in 64 bits. On overflow `*product` holds the wrapped number, so a
// caller has to give up rather than go on with it.
bool Multiply(std::int64_t* product, std::int64_t factor) { return !__builtin_mul_overflow(*product, factor, product); }

// FITS stores its numbers with the high byte first. The bytes are joined unsigned and turned
// signed at the end, so that FF FF FF FE gives -2 without a shift into a sign bit.
std::int32_t BigEndian32(const unsigned char* bytes) {
  return static_cast<std::int32_t>((std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                                   (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]});
}
std::int64_t BigEndian64(const unsigned char* bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = (value << 8) | bytes[i];
  return static_cast<std::int64_t>(value);
}
std::int16_t BigEndian16(const unsigned char* bytes) {
  return static_cast<std::int16_t>((std::uint16_t{bytes[0]} << 8) | bytes[1]);
}

// The image and its tiling, as the header gives them.
struct Tiling {
  std::string compression;
  int bitpix = 0;
  int axes = 0;
  // Index 0 is the axis of ZNAXIS1. Entries from `axes` on stay 0, so loops must stop at `axes`: a
  // division by an unused `tilesAlong` would be one by zero.
  std::array<std::int64_t, kMostTileAxes> size{}, tile{}, tilesAlong{};
  std::int64_t tiles = 1;

  // The sides of tile number `row` (counted from 0), the image's edge cutting it short.
  std::array<std::int64_t, kMostTileAxes> SidesOf(std::int64_t row) const {
    std::array<std::int64_t, kMostTileAxes> sides{};
    for (int axis = 0; axis < axes; ++axis) {
      // The row number is taken apart like a number with mixed digits, the first axis changing
      // fastest. For an image of 100 x 50 in tiles of 40 x 50, `tilesAlong` is 3 and 1; row 2
      // gives index 2 on the first axis and min(40, 100 - 80) = 20, then index 0 and 50 on the
      // second.
      const std::int64_t index = row % tilesAlong[axis];
      row /= tilesAlong[axis];
      sides[axis] = std::min(tile[axis], size[axis] - index * tile[axis]);
    }
    return sides;
  }
};

// Fills `tiling` and, on success, leaves each used size, tile side and tile count at 1 or more.
// SidesOf and CompressionProblem divide by them without a test of their own.
std::string ReadTiling(fitsfile* file, Tiling* tiling) {
  char compression[FLEN_VALUE] = {};
  if (ReadKey(file, TSTRING, "ZCMPTYPE", compression) != Key::Read) return "no compression named (ZCMPTYPE)";
  tiling->compression = compression;
  static constexpr std::string_view kKnown[] = {"RICE_1", "RICE_ONE", "GZIP_1", "GZIP_2", "PLIO_1", "HCOMPRESS_1", "BZIP2_1", "NOCOMPRESS"};
  // The names are compared exactly, letter case included.
  if (std::find(std::begin(kKnown), std::end(kKnown), tiling->compression) == std::end(kKnown))
    return "an unknown compression " + tiling->compression;
  if (ReadKey(file, TINT, "ZBITPIX", &tiling->bitpix) != Key::Read) return "no pixel type (ZBITPIX)";
  static constexpr int kBitpix[] = {8, 16, 32, 64, -32, -64};
  if (std::find(std::begin(kBitpix), std::end(kBitpix), tiling->bitpix) == std::end(kBitpix))
    return "ZBITPIX " + std::to_string(tiling->bitpix) + " is no FITS pixel type";
  if (ReadKey(file, TINT, "ZNAXIS", &tiling->axes) != Key::Read) return "no number of axes (ZNAXIS)";
  if (tiling->axes < 1 || tiling->axes > kMostTileAxes)
    return "ZNAXIS " + std::to_string(tiling->axes) + " is not 1 to " + std::to_string(kMostTileAxes);
  for (int axis = 0; axis < tiling->axes; ++axis) {
    const std::string size = Numbered("ZNAXIS", axis + 1), tile = Numbered("ZTILE", axis + 1);
    long value = 0;
    if (ReadKey(file, TLONG, size.c_str(), &value) != Key::Read) return "no size " + size;
    if (value < 1) return size + " = " + std::to_string(value) + ", no pixels";
    tiling->size[axis] = value;
    // Set before the read, so that an absent ZTILEn keeps it: the whole width along the first axis
    // and 1 along the others.
    value = axis == 0 ? value : 1;  // CFITSIO's default tile: one row
    if (ReadKey(file, TLONG, tile.c_str(), &value) == Key::Unreadable) return tile + " is no whole number";
    if (value < 1) return tile + " = " + std::to_string(value) + ", less than one pixel";
    tiling->tile[axis] = value;
    // Division rounded up, written so that no sum can overflow: a size of 100 in tiles of 40 gives
    // 99 / 40 + 1 = 3.
    tiling->tilesAlong[axis] = (tiling->size[axis] - 1) / value + 1;
    if (!Multiply(&tiling->tiles, tiling->tilesAlong[axis])) return "more tiles than can be counted";
  }
  // A tile side is not cut to the image's size, so a small image can still name huge tiles; their
  // product needs its own test beside the tile count's.
  std::int64_t tilePixels = 1;
  for (int axis = 0; axis < tiling->axes; ++axis)
    if (!Multiply(&tilePixels, tiling->tile[axis])) return "tiles of more pixels than can be counted";
  return {};
}

// The compression's own parameters, read as CFITSIO reads them.
std::string CompressionProblem(fitsfile* file, const Tiling& tiling) {
  if (tiling.compression == "RICE_1" || tiling.compression == "RICE_ONE") {
    int blockSize = 0, bytesPerPixel = 4;
    if (ReadKey(file, TINT, "ZVAL1", &blockSize) != Key::Read) return "RICE_1 without its block size (ZVAL1)";
    // A ZVAL2 that cannot be read counts as 4, the same as a missing one.
    if (ReadKey(file, TINT, "ZVAL2", &bytesPerPixel) != Key::Read) bytesPerPixel = 4;
    // ZVAL1 = 4 with ZVAL2 = 32, for example, becomes a block size of 32 and 4 bytes a pixel. The
    // range tests have to follow the exchange.
    if (blockSize < 16 && bytesPerPixel > 8) std::swap(blockSize, bytesPerPixel);  // as CFITSIO takes old files
    if (blockSize != 16 && blockSize != 32) return "a RICE_1 block size of " + std::to_string(blockSize) + ", not 16 or 32";
    if (bytesPerPixel != 1 && bytesPerPixel != 2 && bytesPerPixel != 4 && bytesPerPixel != 8)
      return "RICE_1 with " + std::to_string(bytesPerPixel) + " bytes a pixel, not 1, 2, 4 or 8";
  } else if (tiling.compression == "HCOMPRESS_1") {
    float scale = 0;
    if (ReadKey(file, TFLOAT, "ZVAL1", &scale) != Key::Read) return "HCOMPRESS_1 without its scale (ZVAL1)";
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(scale >= 0) || scale > 1e9F) return "an HCOMPRESS_1 scale of " + std::to_string(scale);
    if (tiling.axes < 2) return "HCOMPRESS_1 of an image of one axis";
    for (int axis = 2; axis < tiling.axes; ++axis)
      if (tiling.tile[axis] != 1) return "HCOMPRESS_1 tiles of more than two axes";
    for (int axis = 0; axis < 2; ++axis) {
      // The remainder is the width of the last tile, 0 meaning a full one. A size of 102 in tiles
      // of 20 leaves 2 and is refused, 104 leaves 4 and passes. The minimum covers a tile wider
      // than the image, where the only tile is as narrow as the image.
      const std::int64_t edge = tiling.size[axis] % tiling.tile[axis];
      if (tiling.tile[axis] < 4 || std::min(tiling.tile[axis], tiling.size[axis]) < 4 || (edge != 0 && edge < 4))
        return "HCOMPRESS_1 tiles narrower than 4 pixels along axis " + std::to_string(axis + 1);
    }
  } else if (tiling.compression == "PLIO_1") {
    if (tiling.bitpix == 64) return "PLIO_1 of 64-bit pixels";
  }
  return {};
}

// One variable-length column of the table: where its descriptors stand and what they count.
struct ArrayColumn {
  std::int64_t offsetInRow = 0;
  bool wide = false;           // 'Q' descriptors of two 64-bit numbers, else 'P' of two 32-bit
  std::int64_t elementBits = 8;
  int type = 0;                // CFITSIO's type code of the elements
};

std::string ReadArrayColumn(fitsfile* file, int column, const char* name, ArrayColumn* found) {
  int type = 0, status = 0;
  LONGLONG repeat = 0, width = 0;
  fits_get_coltypell(file, column, &type, &repeat, &width, &status);
  fits_clear_errmsg();
  // CFITSIO gives the type code of a variable-length column negated, so a code of 0 or more means
  // values of fixed length, stored in the row itself.
  if (status != 0 || type >= 0) return std::string("the column ") + name + " holds no arrays of tile bytes";
  found->type = -type;
  // The tens of the code are the bytes of an element: 21 / 10 = 2 bytes, 16 bits. Bits are the
  // unit because TBIT elements are smaller than a byte.
  found->elementBits = found->type == TBIT ? 1 : 8 * (found->type / 10);  // TBYTE 11, TSHORT 21, TLONG 41, ...
  // CFITSIO counts columns from 1, its own array of them from 0. `tbcol` is the column's byte
  // offset in the row.
  const tcolumn& described = file->Fptr->tableptr[column - 1];
  found->offsetInRow = described.tbcol;
  // The format may start with a repeat count, as in 1PB(200); the letter behind the digits tells
  // the descriptor's width.
  const char* letter = described.tform;
  while (*letter >= '0' && *letter <= '9') ++letter;
  found->wide = *letter == 'Q';
  return {};
}

// The table and its heap, placed in the file.
struct Table {
  // `heapStart` counts from the start of the data unit, `dataStart` from the start of the file.
  std::int64_t rowBytes = 0, rows = 0, heapStart = 0, heapBytes = 0;
  std::int64_t dataStart = 0;
};

std::string ReadTable(fitsfile* file, std::int64_t dataStart, std::int64_t fileSize, Table* table) {
  LONGLONG rowBytes = 0, rows = 0, pcount = 0;
  if (ReadKey(file, TLONGLONG, "NAXIS1", &rowBytes) != Key::Read || ReadKey(file, TLONGLONG, "NAXIS2", &rows) != Key::Read ||
      ReadKey(file, TLONGLONG, "PCOUNT", &pcount) != Key::Read || rowBytes < 0 || rows < 0 || pcount < 0)
    return "a table of tiles without its size";
  std::int64_t tableBytes = rowBytes;
  // Both parts are held to the file's size before they are added, which keeps the sums below from
  // overflowing.
  if (!Multiply(&tableBytes, rows) || tableBytes > fileSize || pcount > fileSize)
    return "a table of tiles larger than the file";
  // Without THEAP the heap follows the last row directly. With 100 rows of 8 bytes, PCOUNT 5000
  // and THEAP 1000, the gap counts in PCOUNT, and the heap has 800 + 5000 - 1000 = 4800 bytes.
  LONGLONG heapStart = tableBytes;
  if (ReadKey(file, TLONGLONG, "THEAP", &heapStart) == Key::Unreadable) return "THEAP is no whole number";
  if (heapStart < tableBytes || heapStart > tableBytes + pcount) return "THEAP = " + std::to_string(heapStart) + " outside the table's data";
  if (dataStart + tableBytes + pcount > fileSize) return "the table's heap runs past the end of the file";
  *table = {rowBytes, rows, heapStart, tableBytes + pcount - heapStart, dataStart};
  return {};
}

// The size an HCOMPRESS_1 or PLIO_1 tile's stream gives must be the tile's own, for the decoder
// fills as many pixels as the stream says; a PLIO_1 list must lie within the tile's stored data.
std::string StreamProblem(int fd, const Tiling& tiling, const Table& table, std::int64_t row, std::int64_t elements,
                          std::int64_t heapOffset) {
  // The position in the file. The caller has already found the tile's bytes to lie within the
  // heap.
  const std::int64_t at = table.dataStart + table.heapStart + heapOffset;
  const std::array<std::int64_t, kMostTileAxes> sides = tiling.SidesOf(row);
  unsigned char head[14] = {};
  if (tiling.compression == "HCOMPRESS_1") {
    // `elements` counts bytes here, for TileTableProblem accepts only a byte column for this
    // compression.
    if (elements < static_cast<std::int64_t>(sizeof head) || ReadBytesAt(fd, head, sizeof head, at) != sizeof head ||
        head[0] != 0xDD || head[1] != 0x99)
      return "tile " + std::to_string(row + 1) + " holds no HCOMPRESS_1 stream";
    // The stream gives the second axis first, hence the crossed indices.
    if (BigEndian32(head + 2) != sides[1] || BigEndian32(head + 6) != sides[0])
      return "tile " + std::to_string(row + 1) + "'s HCOMPRESS_1 stream is of another size than the tile";
  } else if (tiling.compression == "PLIO_1") {
    // The line list's length: word 3 in the old form, words 4 and 5 in the new one (word 3 < 0).
    constexpr int kWords = 5;
    // Here `elements` counts 16-bit words, and so does the list's length compared with it below.
    if (elements < kWords || ReadBytesAt(fd, head, 2 * kWords, at) != 2 * kWords)
      return "tile " + std::to_string(row + 1) + " holds no PLIO_1 line list";
    const std::int16_t old = BigEndian16(head + 4);
    // Words count from 1, so word 3 stands at byte 4. In the new form word 5 holds the multiples
    // of 32768: word 4 = 100 and word 5 = 2 give 65636.
    const std::int64_t length = old > 0 ? old : (std::int64_t{BigEndian16(head + 8)} << 15) + BigEndian16(head + 6);
    if (length < 1 || length > elements)
      return "tile " + std::to_string(row + 1) + "'s PLIO_1 line list is longer than its stored data";
    // The new form's word 1 is where the instructions start: the decoder reads from there on,
    // before the stored data when it is negative.
    if (old <= 0 && BigEndian16(head + 2) < 0)
      return "tile " + std::to_string(row + 1) + "'s PLIO_1 line list starts before its stored data";
  }
  return {};
}

// Every row's descriptors against the heap, and each tile's stream.
std::string DescriptorProblem(int fd, const Tiling& tiling, const Table& table, const std::vector<ArrayColumn>& columns) {
  // Rows of 16 bytes come 4096 at a time. The inner maximum avoids a division by a row size of 0,
  // the outer one still reads a whole row when it is larger than a piece.
  const std::int64_t rowsAPiece = std::max<std::int64_t>(1, kTablePieceBytes / std::max<std::int64_t>(1, table.rowBytes));
  std::vector<unsigned char> piece;
  for (std::int64_t first = 0; first < table.rows; first += rowsAPiece) {
    const std::int64_t rows = std::min(rowsAPiece, table.rows - first);
    piece.resize(static_cast<std::size_t>(rows * table.rowBytes));
    if (ReadBytesAt(fd, piece.data(), static_cast<std::int64_t>(piece.size()), table.dataStart + first * table.rowBytes) !=
        static_cast<std::int64_t>(piece.size()))
      return "the table of tiles cannot be read";
    for (std::int64_t row = first; row < first + rows; ++row) {
      for (std::size_t c = 0; c < columns.size(); ++c) {
        const ArrayColumn& column = columns[c];
        const std::int64_t at = (row - first) * table.rowBytes + column.offsetInRow;
        // Compared with the end of the piece, so that the 8 or 16 bytes decoded next are within
        // the buffer.
        if (at + (column.wide ? 16 : 8) > static_cast<std::int64_t>(piece.size())) return "a tile's entry lies outside its row";
        const unsigned char* entry = piece.data() + at;
        // The narrow numbers are taken as unsigned, which lets offsets of 2 GiB and more stand;
        // wide ones stay signed, and a negative one is refused below.
        const std::int64_t elements = column.wide ? BigEndian64(entry) : static_cast<std::uint32_t>(BigEndian32(entry));
        const std::int64_t offset = column.wide ? BigEndian64(entry + 8) : static_cast<std::uint32_t>(BigEndian32(entry + 4));
        std::int64_t bits = elements;
        // The offset is tested before it is subtracted, so the space left is never negative. Bits
        // are rounded up to bytes: 10 elements of 1 bit take (10 + 7) / 8 = 2.
        if (elements < 0 || offset < 0 || !Multiply(&bits, column.elementBits) || offset > table.heapBytes ||
            (bits + 7) / 8 > table.heapBytes - offset)
          return "tile " + std::to_string(row + 1) + "'s data lie outside the heap";
        // Column 0 is COMPRESSED_DATA. A tile with no elements there has no stream to look at.
        if (c == 0 && elements > 0) {
          if (std::string problem = StreamProblem(fd, tiling, table, row, elements, offset); !problem.empty()) return problem;
        }
      }
    }
  }
  return {};
}

}  // namespace

std::string TileTableProblem(const FitsHeaderView& view, int fd, std::int64_t dataStart, std::int64_t fileSize) {
  fitsfile* file = view.File();
  Tiling tiling;
  if (std::string problem = ReadTiling(file, &tiling); !problem.empty()) return problem;
  if (std::string problem = CompressionProblem(file, tiling); !problem.empty()) return problem;
  Table table;
  if (std::string problem = ReadTable(file, dataStart, fileSize, &table); !problem.empty()) return problem;
  // One row per tile also makes each row number a valid one for SidesOf.
  if (table.rows != tiling.tiles)
    return "a table of " + std::to_string(table.rows) + " rows for " + std::to_string(tiling.tiles) + " tiles";
  // The compressed bytes come first; CFITSIO also reads these two columns where a tile has them.
  std::vector<ArrayColumn> columns;
  for (const char* name : {"COMPRESSED_DATA", "GZIP_COMPRESSED_DATA", "UNCOMPRESSED_DATA"}) {
    int column = 0, status = 0;
    fits_get_colnum(file, CASEINSEN, const_cast<char*>(name), &column, &status);
    fits_clear_errmsg();
    if (status != 0) {
      // The list is empty only for the first name, so COMPRESSED_DATA is required and the other
      // two may be absent.
      if (columns.empty()) return "no column COMPRESSED_DATA";
      continue;
    }
    ArrayColumn found;
    if (std::string problem = ReadArrayColumn(file, column, name, &found); !problem.empty()) return problem;
    // Fixes the unit of the element counts that StreamProblem relies on: 16-bit words for PLIO_1,
    // bytes for the rest.
    if (columns.empty() && found.type != (tiling.compression == "PLIO_1" ? TSHORT : TBYTE))
      return tiling.compression + " tiles stored as other than " + (tiling.compression == "PLIO_1" ? "16-bit integers" : "bytes");
    columns.push_back(found);
  }
  return DescriptorProblem(fd, tiling, table, columns);
}

std::string FitsLayoutProblem(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return {};
  const std::int64_t fileSize = status.st_size;
  std::int64_t offset = 0;
  // The loop has no end condition of its own; each way out is a return.
  for (int hdu = 1;; ++hdu) {
    std::string header;
    const RawHeader raw = ReadRawHeader(fd, offset, &header);
    if (raw == RawHeader::Absent || !StartsHeader(header, hdu == 1)) return {};
    const std::string where = "HDU " + std::to_string(hdu) + ": ";
    // CFITSIO reads the keywords it needs before it looks for the END card.
    if (std::string card = CardCfitsioMisreads(header); !card.empty()) return where + "the card " + card;
    // CFITSIO refuses a file whose first header does not end with its own reason.
    if (raw == RawHeader::Unended) return hdu == 1 ? "" : where + "a header without its END";
    bool namesZimage = false;
    // A header that gets here has its END and so consists of whole blocks, which the look at a
    // full block at a time needs.
    for (std::size_t block = 0; block < header.size(); block += kFitsBlockBytes)
      namesZimage = namesZimage || BlockNamesZimage(header.data() + block);
    // Comes after the card check, because a header with a misread card must not be opened even as
    // a copy.
    const Outcome<std::unique_ptr<FitsHeaderView>> opened = FitsHeaderView::Open(header, hdu == 1);
    // A header CFITSIO refuses is reported only when it names ZIMAGE; otherwise the walk ends
    // without a reason.
    if (!opened) return namesZimage ? where + opened.reason() : "";
    const FitsHeaderView& view = **opened;
    const std::int64_t dataStart = offset + view.HeaderBytes();
    if (view.TileCompressed()) {
      if (std::string problem = TileTableProblem(view, fd, dataStart, fileSize); !problem.empty()) return where + problem;
    }
    // The data unit's size is padded to whole blocks, so this is where the next header starts: a
    // header of 2880 bytes at 0 with 5760 bytes of data leads to 8640.
    offset = dataStart + view.DataBytes();
  }
}

#pragma once

#include <fitsio.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/outcome.h"

// FITS headers judged from their raw bytes before CFITSIO meets them in a file: CFITSIO sets up
// the decompression of a tile-compressed image as soon as it reads the image's header (to count
// the HDUs, too), and that setup trusts the tile keywords (a tile side of 0 divides by zero).

inline constexpr std::int64_t kFitsBlockBytes = 2880;
inline constexpr std::int64_t kFitsCardBytes = 80;
// A longer header is taken as a damaged one (36 cards a block: over 360,000 keywords).
inline constexpr std::int64_t kLargestFitsHeaderBlocks = 10000;

// Reads up to `size` bytes at `offset`; answers how many arrived (fewer only at the end of the
// file), or -1 when the read fails.
std::int64_t ReadBytesAt(int fd, void* data, std::int64_t size, std::int64_t offset);

// The header that starts at `offset`: whole blocks up to and including the one with the END
// card; when the file ends first, what there is of it.
enum class RawHeader { Complete, Absent, Unended };
RawHeader ReadRawHeader(int fd, std::int64_t offset, std::string* header);

// True when the header's first card names it the file's first header (SIMPLE) or an
// extension's (XTENSION), told as leniently as CFITSIO tells it.
bool StartsHeader(const std::string& header, bool primary);

// True when one of the block's 36 cards is the END card.
bool BlockEndsHeader(const char* block);
// True when one of the block's cards is named ZIMAGE, in any letter case.
bool BlockNamesZimage(const char* block);

// What is wrong with the first card that CFITSIO would overrun a buffer of its own reading
// ("KEY holds ..."), or empty when there is none: a keyword it reads as a number (the
// structure, the scaling and the tile compression keywords) whose value is no number, a NAXIS
// above kMostFitsAxes (fits_sample_layout.h: beyond some tens CFITSIO overruns buffers of its
// own opening the header), or a column name (TTYPEn) that is no string. No header holding one
// may reach CFITSIO.
std::string CardCfitsioMisreads(const std::string& header);

// One HDU's header as CFITSIO reads it, opened from a copy of its bytes without the data behind
// it. A tile-compressed image's table is shown as the plain binary table it is stored as: its
// ZIMAGE cards are renamed in the copy, so that CFITSIO reads the keywords as they stand and
// decompresses nothing. The object owns the CFITSIO handle and the memory behind it.
class FitsHeaderView {
 public:
  // `header`: whole blocks up to and including the one with the END card. `primary`: the
  // header is the file's first. Fails with the reason when CFITSIO cannot read it.
  static Outcome<std::unique_ptr<FitsHeaderView>> Open(const std::string& header, bool primary);
  ~FitsHeaderView();
  FitsHeaderView(const FitsHeaderView&) = delete;
  FitsHeaderView& operator=(const FitsHeaderView&) = delete;

  fitsfile* File() const { return file_; }
  // The header's bytes and the data unit's bytes (padded to whole blocks), as CFITSIO counts them.
  std::int64_t HeaderBytes() const { return headerBytes_; }
  std::int64_t DataBytes() const { return dataBytes_; }
  // CFITSIO's kind of HDU: IMAGE_HDU, ASCII_TBL or BINARY_TBL.
  int Kind() const { return kind_; }
  // The HDU holds a tile-compressed image (a binary table whose ZIMAGE is true).
  bool TileCompressed() const { return tileCompressed_; }

 private:
  FitsHeaderView() = default;
  std::string bytes_;
  void* memory_ = nullptr;
  std::size_t memorySize_ = 0;
  fitsfile* file_ = nullptr;
  std::int64_t headerBytes_ = 0, dataBytes_ = 0;
  int kind_ = 0;
  bool tileCompressed_ = false;
};

// The text of a CFITSIO status, with the first message CFITSIO stacked, if any; clears the stack.
std::string CfitsioStatusText(int status);

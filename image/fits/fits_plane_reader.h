#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "image/fits/fits_file.h"
#include "image/sample_plane.h"
#include "platform/outcome.h"

// The first plane of a plain (not tile-compressed) FITS image, read in the process from its
// data unit, rows in blocks from the bottom of the plane up, so that the file's first row is the
// bottom row. No foreign library reads a byte of it.
//
// The samples keep the file's type as CFITSIO gives them: BSCALE and BZERO that turn the stored
// integers into wider integers are folded in (BITPIX 16 with BZERO 32768 gives U16, BITPIX 8
// with BZERO -128 gives I16), other scaling of 8-, 16- and 32-bit integers is kept as the plane's
// scale and zero with the stored integers and their BLANK value; 32-bit unsigned and 64-bit
// integers come as 64-bit reals, their BLANK pixels as NaN; reals keep their NaN and
// infinities. BSCALE or BZERO that is no number, a BSCALE of 0, and scaling that takes the
// stored integers beyond the range of a 64-bit real refuse the file.

// How the stored samples of an HDU become the plane's.
struct FitsPlaneLayout {
  enum class Conversion {
    Copy,     // the plane holds the stored samples (at most their byte order turned)
    Fold,     // whole-number scaling folded into a wider integer type
    Real,     // scaled into reals; an integer's BLANK becomes NaN
    Unsigned  // 64-bit integers with BZERO 2^63: unsigned ones, as reals
  };
  SampleType type = SampleType::U8;
  Conversion conversion = Conversion::Copy;
  double scale = 1, zero = 0;           // applied while reading
  double planeScale = 1, planeZero = 0;  // kept in the plane
  std::optional<std::int64_t> blank;     // the stored BLANK (Fold and Real test it so)
  std::optional<std::int64_t> planeBlank;
};

// The rows of the plane read a block at a time from the open file, the file's first rows (the
// plane's bottom ones) first; the same rows again after Restart. Each block is converted into
// the plane's samples (machine byte order, the plane's type), so that a block holds exactly the
// bytes of those rows of the plane that ReadFitsPlane gives. The file must stay open while it
// is read.
class FitsRowBlocks {
 public:
  // The reader of the chosen HDU's plane in blocks of about `blockBytes` of stored samples (at
  // least one row). Refuses an image beyond the import's limits and unsound scaling as
  // ReadFitsPlane does.
  static Outcome<FitsRowBlocks> Open(int fd, const ChosenFitsHdu& chosen, std::int64_t blockBytes = kBlockBytes);

  // The plane without its samples: type, size, scale, zero, blank, kind, header and row order.
  const SamplePlane& Form() const { return form_; }
  // The most rows a block holds, and the bytes of one of the plane's rows.
  int BlockRows() const { return blockRows_; }
  std::size_t PlaneRowBytes() const { return planeRow_; }

  // Whether every row has been read.
  bool Done() const { return fileRow_ >= form_.height; }
  // The next block's number of rows, and its top row in the plane (0 at the top).
  int NextRows() const;
  int NextTop() const { return form_.height - fileRow_ - NextRows(); }
  // Reads the next block into `rows`: NextRows() rows of PlaneRowBytes() one after the other,
  // the plane's row NextTop() first. A failed read (the data unit ending early, an I/O error)
  // gives its reason.
  Outcome<void> ReadNext(std::byte* rows);
  // ReadNext of stored samples that come from elsewhere (an inflated stream): `fill(stored,
  // bytes)` puts the next block's stored bytes, in the file's order, at `stored`.
  Outcome<void> TakeNext(const std::function<Outcome<void>(std::byte* stored, std::size_t bytes)>& fill, std::byte* rows);
  // Back to the file's first row.
  void Restart() { fileRow_ = 0; }

  // The samples of `rows` (a block as ReadNext wrote it, `count` rows) seen as a plane of their own.
  SampleView ViewOf(const std::byte* rows, int count) const;

  // Small enough that a block, its plane's rows and its mask stay in a core's cache between the
  // steps that read them: several threads counting at once then share the memory's bandwidth
  // for reading the file alone (measured: 128 KiB blocks 15% quicker at --jobs 8 than 1 MiB).
  static constexpr std::int64_t kBlockBytes = std::int64_t{1} << 17;

 private:
  FitsRowBlocks() = default;

  int fd_ = -1;
  std::int64_t dataOffset_ = 0;
  int bitpix_ = 0;
  FitsPlaneLayout layout_;
  SamplePlane form_;
  std::size_t storedRow_ = 0, planeRow_ = 0;
  int blockRows_ = 1;
  int fileRow_ = 0;                 // the file's next row to read
};

// The buffers a thread reads its blocks through: the stored bytes of a block, and its rows as
// the plane holds them. They are kept from one image to the next, so that a series of images
// counted on a thread reads through the same memory rather than through fresh pages for each.
enum class ThreadBlock { Stored, Rows };
std::vector<std::byte>& ThreadBlockBytes(ThreadBlock block);

// The whole plane, read block after block into its place.
Outcome<SamplePlane> ReadFitsPlane(int fd, const ChosenFitsHdu& chosen);

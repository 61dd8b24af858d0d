#pragma once

#include <array>
#include <cstdint>

// The one image the program works on: 512 columns x 510 rows of brightness bytes, columns and
// rows counted from 1, held as four Quadrant blocks of 255 rows x 256 columns:
//   Q1 columns 1-256, rows 1-255      Q2 columns 257-512, rows 1-255
//   Q3 columns 1-256, rows 256-510    Q4 columns 257-512, rows 256-510
// Reads outside the image answer with the last value read; writes outside do nothing.
inline constexpr int kImageColumns = 512;
inline constexpr int kImageRows = 510;
inline constexpr int kQuadrantColumns = 256;
inline constexpr int kQuadrantRows = 255;
inline constexpr int kQuadrantBytes = kQuadrantColumns * kQuadrantRows;  // 65280
inline constexpr int kQuadrantCount = 4;

// Where the pixel (column, row) of the image lies: its block (0..3 for Q1..Q4) and its byte in
// the block, the block's rows one after the other.
struct QuadrantPlace {
  int block;
  int offset;
};
inline QuadrantPlace QuadrantPlaceOf(int column, int row) {
  const bool right = column > kQuadrantColumns;
  const bool lower = row > kQuadrantRows;
  const int c = right ? column - kQuadrantColumns : column;
  const int r = lower ? row - kQuadrantRows : row;
  return {(lower ? 2 : 0) + (right ? 1 : 0), (r - 1) * kQuadrantColumns + (c - 1)};
}

namespace image_store_detail {
struct Store {
  std::array<std::uint8_t*, kQuadrantCount> blocks{};
  std::uint8_t lastValueRead = 0;
};
inline Store store;

// The byte of (column, row), or nullptr outside the image.
inline std::uint8_t* Address(int column, int row) {
  if (column < 1 || column > kImageColumns || row < 1 || row > kImageRows) return nullptr;
  const QuadrantPlace place = QuadrantPlaceOf(column, row);
  return store.blocks[place.block] + place.offset;
}
}  // namespace image_store_detail

// Reserves the four blocks, Q1 first; memory that cannot be had ends the program with 203.
// The contents are zero and the last value read is 0.
void ReserveImageStore();
// Releases the four blocks, Q1 to Q4.
void ReleaseImageStore();

inline std::uint8_t ReadPixel(int column, int row) {
  using namespace image_store_detail;
  if (const std::uint8_t* p = Address(column, row)) store.lastValueRead = *p;
  return store.lastValueRead;
}

inline void WritePixel(int column, int row, std::uint8_t value) {
  if (std::uint8_t* p = image_store_detail::Address(column, row)) *p = value;
}

// Every pixel to 0.
void ClearImage();

// The k-th block (k = 1..4, Q1..Q4) as kQuadrantBytes raw bytes, for whole-image file transfers.
std::uint8_t* QuadrantBlock(int k);

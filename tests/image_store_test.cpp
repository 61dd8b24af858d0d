/*
 * Pins how the 512 x 510 store is divided into four separately addressed blocks and how it treats
 * positions outside the image. Pixels are written and read by 1-based column and row, then checked
 * against the raw quadrant bytes. The fixture reserves the store before each test and releases it
 * afterwards.
 */
#include "image/image_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

class ImageStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ReserveImageStore(); }
  void TearDown() override { ReleaseImageStore(); }
};

TEST_F(ImageStoreTest, EachPositionMapsToItsBlockAndOffset) {
  struct Case {
    int line;
    int column, row;
    int block, offset;
  };
  // Within a block the offset is 256 times the row plus the column, both counted from the block's
  // own corner: (257, 255) is row 254, column 0 of block 2, so 254 * 256 = 65024.
  const Case cases[] = {
      {__LINE__, 1, 1, 1, 0},           // first byte of Q1
      {__LINE__, 256, 255, 1, 65279},   // last byte of Q1
      {__LINE__, 257, 1, 2, 0},         // the column split lies after column 256
      {__LINE__, 1, 256, 3, 0},         // the row split lies after row 255
      {__LINE__, 512, 510, 4, 65279},   // last byte of Q4
      {__LINE__, 257, 255, 2, 65024},   // last row of Q2, its first column
      {__LINE__, 256, 256, 3, 255},     // first row of Q3, its last column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ClearImage();
    WritePixel(c.column, c.row, 77);
    for (int k = 1; k <= kQuadrantCount; ++k) {
      const std::uint8_t* block = QuadrantBlock(k);
      for (int offset = 0; offset < kQuadrantBytes; ++offset) {
        const bool target = k == c.block && offset == c.offset;
        // Every byte of all four blocks is checked, so a write that also lands somewhere else
        // fails too.
        if ((block[offset] == 77) != target) {
          ADD_FAILURE() << "block " << k << " offset " << offset << " holds " << int{block[offset]};
          return;
        }
      }
    }
    EXPECT_EQ(ReadPixel(c.column, c.row), 77);
  }
}

TEST_F(ImageStoreTest, ReadsOutsideTheImageRepeatTheLastValueRead) {
  EXPECT_EQ(ReadPixel(513, 1), 0) << "nothing read yet";
  WritePixel(10, 20, 5);
  WritePixel(11, 20, 9);
  ASSERT_EQ(ReadPixel(10, 20), 5);
  EXPECT_EQ(ReadPixel(513, 20), 5);
  EXPECT_EQ(ReadPixel(1, 511), 5);
  EXPECT_EQ(ReadPixel(0, 0), 5);
  // Only a read changes the remembered value: 9 was written earlier, yet outside reads gave 5
  // until now.
  ASSERT_EQ(ReadPixel(11, 20), 9);
  EXPECT_EQ(ReadPixel(10, 511), 9);
}

TEST_F(ImageStoreTest, WritesOutsideTheImageChangeNothing) {
  for (int k = 1; k <= kQuadrantCount; ++k) std::fill_n(QuadrantBlock(k), kQuadrantBytes, 3);
  for (auto [column, row] : {std::pair{513, 1}, {1, 511}, {0, 5}, {5, 0}, {-1, -1}, {600, 600}}) WritePixel(column, row, 200);
  for (int k = 1; k <= kQuadrantCount; ++k) {
    const std::uint8_t* block = QuadrantBlock(k);
    EXPECT_EQ(std::count(block, block + kQuadrantBytes, 3), kQuadrantBytes) << "block " << k;
  }
}

TEST_F(ImageStoreTest, ClearImageZeroesEveryPixel) {
  // Values run from 1 to 250, so a pixel that was not cleared cannot pass as 0.
  for (int row = 1; row <= kImageRows; ++row)
    for (int column = 1; column <= kImageColumns; ++column) WritePixel(column, row, 1 + (column + row) % 250);
  ClearImage();
  for (int row = 1; row <= kImageRows; ++row)
    for (int column = 1; column <= kImageColumns; ++column) ASSERT_EQ(ReadPixel(column, row), 0) << column << "," << row;
}

}  // namespace

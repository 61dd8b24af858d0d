/*
 * Checks the generated test image both in the file it writes and in the image store, and shows
 * that its random sequence continues from one image to the next. The fixture reserves the store
 * and resets the generator before each test, so the expected draws do not depend on test order.
 */
#include "image/test_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "image/image_store.h"
#include "tests/support/scratch_directory.h"

namespace {

class TestImageTest : public ScratchDirectoryTest {
 protected:
  void SetUp() override {
    ScratchDirectoryTest::SetUp();
    ReserveImageStore();
    ResetTestImageGenerator();
  }
  void TearDown() override {
    ReleaseImageStore();
    ScratchDirectoryTest::TearDown();
  }
};

TEST_F(TestImageTest, TheFirstImageHoldsTheFirstDrawsRowByRowAndNo255) {
  MakeTestImage();
  const std::vector<std::uint8_t> file = ReadFileBytes("vlastny.VLS");
  // One byte per pixel: 510 rows of 512 columns make 261120.
  ASSERT_EQ(file.size(), 261120u);
  const std::vector<std::uint8_t> firstDraws = {0, 8, 219, 51, 69, 171, 81, 41};
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 8), firstDraws);
  // Row 1 takes draws 1 to 512, so column 257 holds draw 257 and row 2 starts with draw 513.
  EXPECT_EQ(ReadPixel(257, 1), 245);
  EXPECT_EQ(ReadPixel(1, 2), 96);
  EXPECT_EQ(std::count(file.begin(), file.end(), 255), 0);
  EXPECT_GT(std::count(file.begin(), file.end(), 254), 0) << "the values reach 254";
}

TEST_F(TestImageTest, TheGeneratorRunsOnThroughTheRunUntilItIsReset) {
  MakeTestImage();
  const std::vector<std::uint8_t> first = ReadFileBytes("vlastny.VLS");
  MakeTestImage();
  // The second image starts at draw 261121, where the first one stopped.
  EXPECT_NE(ReadFileBytes("vlastny.VLS"), first);
  ResetTestImageGenerator();
  MakeTestImage();
  EXPECT_EQ(ReadFileBytes("vlastny.VLS"), first);
}

}  // namespace

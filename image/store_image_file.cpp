/*
 * Converts a store-sized picture between plain row order and the quadrant blocks of the .VLS
 * layout, and writes it to disk. Both conversions walk the same half rows and take the block
 * positions from VlsOffset, so they undo each other. WriteStoreImage converts first, then replaces
 * the file in steps and reports failure as a value; SaveStoreImage turns that value into the end
 * of the program.
 */
#include "image/store_image_file.h"

#include <algorithm>
#include <cassert>

#include "image/image_store.h"
#include "platform/directory.h"
#include "platform/ending_signals.h"
#include "platform/program_end.h"
#include "platform/replacing_file.h"

namespace {

// Where the pixel of the 0-based column and row stands in the .VLS layout: the blocks of the
// store one after the other.
std::size_t VlsOffset(int column, int row) {
  // QuadrantPlaceOf counts columns and rows from 1.
  const QuadrantPlace place = QuadrantPlaceOf(column + 1, row + 1);
  return static_cast<std::size_t>(place.block) * kQuadrantBytes + static_cast<std::size_t>(place.offset);
}

}  // namespace

std::vector<std::uint8_t> VlsBytesOf(const GreyImage& store) {
  assert(store.width == kImageColumns && store.height == kImageRows);
  std::vector<std::uint8_t> vls(static_cast<std::size_t>(kQuadrantCount) * kQuadrantBytes);
  // Each store row crosses two blocks side by side. Half a row is contiguous in its block, so one
  // offset lookup serves kQuadrantColumns pixels.
  for (int row = 0; row < kImageRows; ++row)
    for (int half = 0; half < 2; ++half)
      std::copy_n(store.pixels.begin() + row * kImageColumns + half * kQuadrantColumns, kQuadrantColumns,
                  vls.begin() + static_cast<std::ptrdiff_t>(VlsOffset(half * kQuadrantColumns, row)));
  return vls;
}

GreyImage StoreImageOfVls(std::span<const std::uint8_t> vls) {
  // A longer input is accepted, and the bytes past the four blocks are not read.
  assert(vls.size() >= static_cast<std::size_t>(kQuadrantCount) * kQuadrantBytes);
  GreyImage store{kImageColumns, kImageRows, std::vector<std::uint8_t>(static_cast<std::size_t>(kImageColumns) * kImageRows)};
  for (int row = 0; row < kImageRows; ++row)
    for (int half = 0; half < 2; ++half)
      std::copy_n(vls.begin() + static_cast<std::ptrdiff_t>(VlsOffset(half * kQuadrantColumns, row)), kQuadrantColumns,
                  store.pixels.begin() + row * kImageColumns + half * kQuadrantColumns);
  return store;
}

Outcome<void> WriteStoreImage(const GreyImage& store, const std::string& fileName) {
  const std::vector<std::uint8_t> vls = VlsBytesOf(store);
  // The entry the name stands for, spelled as it is stored, is the one replaced.
  const std::string name = FindEntry(fileName).value_or(fileName);
  FileReplacement file;
  // Each step runs only if the ones before it succeeded, so the commit is reached only after a
  // complete write.
  std::optional<ReplaceFailure> failure = file.Begin(name);
  if (!failure) failure = file.Write(vls.data(), vls.size());
  if (!failure) failure = file.Commit();
  if (!failure) return {};
  if (failure->signalled) return Failure{"", PendingSignalExitCode()};
  return Failure{name + ": " + failure->reason, failure->code};
}

void SaveStoreImage(const GreyImage& store, const std::string& fileName) {
  const Outcome<void> written = WriteStoreImage(store, fileName);
  if (written) return;
  // This comes before the run-time error because a failure caused by a signal carries an empty
  // reason.
  EndIfSignalled();
  RuntimeError(written.exitCode(), written.reason());
}

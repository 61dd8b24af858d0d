/*
 * Allocates, zeroes and frees the four blocks behind the shared store; ReserveImageStore has to
 * run before pixels inside the image are touched or ClearImage is called.
 */
#include "image/image_store.h"

#include <cstring>
#include <new>

#include "platform/program_end.h"

void ReserveImageStore() {
  using namespace image_store_detail;
  for (std::uint8_t*& block : store.blocks) {
    block = new (std::nothrow) std::uint8_t[kQuadrantBytes]();
    if (block == nullptr) RuntimeError(kErrorOutOfMemory, "not enough memory for the image");
  }
  store.lastValueRead = 0;
}

void ReleaseImageStore() {
  for (std::uint8_t*& block : image_store_detail::store.blocks) {
    delete[] block;
    // Nulling the pointer makes a second release harmless.
    block = nullptr;
  }
}

void ClearImage() {
  for (std::uint8_t* block : image_store_detail::store.blocks) std::memset(block, 0, kQuadrantBytes);
}

std::uint8_t* QuadrantBlock(int k) { return image_store_detail::store.blocks[k - 1]; }

/*
 * Copies a screen box into a heap buffer at construction; PutBack only reads that buffer, so it
 * can restore the same pixels more than once.
 */
#include "screen/saved_area.h"

#include <new>

#include "platform/program_end.h"

SavedArea::SavedArea(const gfx::Box& box)
    : box_(box), pixels_(new (std::nothrow) std::uint8_t[gfx::ImageSize(box.x1, box.y1, box.x2, box.y2)]) {
  if (!pixels_) RuntimeError(kErrorOutOfMemory, "no memory to save the screen under a picture");
  gfx::GetImage(box.x1, box.y1, box.x2, box.y2, pixels_.get());
}

void SavedArea::PutBack() const { gfx::PutImage(box_.x1, box_.y1, pixels_.get(), gfx::PutOp::Normal); }

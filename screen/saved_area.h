#pragma once

#include <cstdint>
#include <memory>

#include "screen/graphics.h"

// A rectangle of the screen saved before a picture covers it, to be put back exactly (the way
// the graph keeps what it covers). Memory that cannot be had ends the program with run-time
// error 203.
class SavedArea {
 public:
  explicit SavedArea(const gfx::Box& box);
  // Puts the saved pixels back where they were, with a normal copy.
  void PutBack() const;

 private:
  gfx::Box box_;
  std::unique_ptr<std::uint8_t[]> pixels_;
};

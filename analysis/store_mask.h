#pragma once

#include "measure/box_counter.h"

// Which pixels of the image store lie in the brightness window, read block by block (the four
// blocks are the tiles of the image), never pixel by pixel.
measure::WindowMask StoreWindowMask(const measure::BrightnessWindow& window);

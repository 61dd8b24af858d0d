/*
 * Redirects drawing to private memory before setting its grey palette, then saves page 0 as PNG.
 */
#include "screen/picture_canvas.h"

#include "platform/png_writer.h"
#include "screen/layout.h"

PictureCanvas::PictureCanvas() : memory_(std::make_unique<video::Memory>()), drawInto_(*memory_) { SetGreyPalette(); }

Outcome<void> PictureCanvas::Write(const std::string& path) const { return WritePagePng(path, memory_->pages[0]); }

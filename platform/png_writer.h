#pragma once

#include <string>

#include "platform/video_memory.h"

// Writes a page as an RGB PNG in the colours the registers give it. Returns false with a
// reason when the file cannot be written.
bool WritePagePng(const std::string& path, const video::Page& page, std::string* error);

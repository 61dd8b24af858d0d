#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/outcome.h"
#include "platform/video_memory.h"

// Writes a page as an RGB PNG in the colours the registers give it, as a .VLS is saved
// (replacing_file.h): to a temporary file beside `path`, synced and renamed over it, so that a
// failure leaves an existing file byte for byte and no temporary file; a symbolic link of
// another user is refused. SIGTERM, SIGINT or SIGHUP during the write remove the temporary file
// before they end the program. A named pipe or a character device (/dev/stdout) is written into
// as a stream instead, as a reader there expects. Fails with a reason (the system's words, or
// "symbolic link of another user, not followed") when the file cannot be written.
Outcome<void> WritePagePng(const std::string& path, const video::Page& page);

// Writes the bytes of a picture file (a PNG, a FITS mask) as WritePagePng writes its PNG.
Outcome<void> WritePictureFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// A picture of any size, 8 bits a sample, rows from the top: grey (1 channel) or RGB (3).
struct PngPicture {
  int width = 0, height = 0;
  int channels = 3;
  const std::uint8_t* pixels = nullptr;  // width * channels bytes a row, one row after another
};

// Writes the picture as WritePagePng writes a page. Large pictures are compressed for speed
// rather than size, so that writing one costs about as much as making it.
Outcome<void> WritePicturePng(const std::string& path, const PngPicture& picture);

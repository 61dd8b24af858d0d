#pragma once

#include <string>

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

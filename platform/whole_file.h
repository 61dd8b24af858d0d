#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Appends the bytes of the file at `path` to `bytes`; answers what kept them from being read
// (the system's words), or the empty text. Touches no program state.
std::string ReadWholeFile(const std::string& path, std::vector<std::uint8_t>* bytes);

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whole files and directory listings for tests, benchmarks and fuzz targets.

// Writes `bytes` as the whole file at `path`, replacing what it held; false when that fails.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

// The whole content of the file at `path`; nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// True when an entry of any kind is at `path` (a dangling symbolic link too).
bool EntryExists(const std::string& path);

// The names in the directory, without "." and "..", in byte order.
std::vector<std::string> EntryNames(const std::string& directory);

#pragma once

#include <string>
#include <string_view>

// The bytes as one gzip member, as gzip(1) writes it.
std::string Gzipped(std::string_view bytes);

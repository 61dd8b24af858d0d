#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What an image name may be made of, for the names the window types and those the import makes.

inline constexpr std::size_t kImageNameLength = 20;

// The characters a name may hold: printable ASCII without a..z, '.', '/', '*' and '?'.
bool IsImageNameCharacter(char c);

// True for a name that the name prompt gives back unchanged and that selects a file: 1 to 20
// characters of printable ASCII without a..z (the prompt delivers capitals), '.', '/', '*'
// or '?'.
bool IsValidImageName(std::string_view name);

// The text with a..z in capitals, as the name prompt delivers it.
std::string InCapitals(std::string_view text);

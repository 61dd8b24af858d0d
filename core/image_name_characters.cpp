/*
 * Tests and capitalises image names by plain ASCII comparisons, independent of the locale.
 */
#include "core/image_name_characters.h"

#include <algorithm>

bool IsImageNameCharacter(char c) {
  // Bytes above 127 fail whether char is signed (below ' ') or unsigned (above '~').
  return ' ' <= c && c <= '~' && !('a' <= c && c <= 'z') && c != '.' && c != '/' && c != '*' && c != '?';
}

bool IsValidImageName(std::string_view name) {
  return !name.empty() && name.size() <= kImageNameLength && std::all_of(name.begin(), name.end(), IsImageNameCharacter);
}

std::string InCapitals(std::string_view text) {
  std::string capitals(text);
  for (char& c : capitals)
    if ('a' <= c && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return capitals;
}

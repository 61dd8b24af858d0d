#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Directory search in the current directory. Names are compared without regard to letter case.

// The real name of the entry (of any kind: file, directory, ...) whose name equals `name`
// without regard to case. When several do, the exact spelling wins, otherwise the first in byte
// order. A name holding '/', '*' or '?', or an empty name, finds nothing.
std::optional<std::string> FindEntry(std::string_view name);

// The names of all entries (of any kind) that end in `suffix` without regard to case, in byte
// order. A name must hold something before the suffix: ".VLS" alone is no image's file, since
// an image name is never empty.
std::vector<std::string> EntriesEndingWith(std::string_view suffix);

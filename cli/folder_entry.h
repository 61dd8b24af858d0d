#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The real name of the entry of `folder` whose name equals `name` without regard to letter
// case, as the window program finds its files: the exact spelling when it is there, otherwise
// the first in byte order; empty when there is none or the folder cannot be read. Touches no
// program state.
std::optional<std::string> EntryIgnoringCase(const std::filesystem::path& folder, const std::string& name);

#pragma once

#include <string>
#include <string_view>

// How an image's files are named: the image name a typed text (or a file's name) gives, and the
// name of its result file. The window program and the command line name files alike, so that
// both find and extend the same result file.

// The image name a text gives: its first 20 characters, cut at the first '.'.
std::string ImageNameOf(std::string_view text);

// The image name that typing `text` at the name prompt gives: a..z in capitals, as the prompt
// delivers them, then cut as ImageNameOf cuts. The command line names files given by path so.
std::string TypedImageNameOf(std::string_view text);

// The result file's name for an image name: the name and ".DAT", cut to 20 characters.
std::string ResultFileNameOf(std::string_view imageName);

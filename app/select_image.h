#pragma once

#include <string>
#include <string_view>

// Makes an image the current one (start-up and the N command): asks for its name, loads its
// .VLS file (converting first, when there is no .VLS file, its .PCX file or else the first
// image file of the name with one of the import's extensions), shows it with its
// settings and opens its result file at the end. A name that finds no file keeps the previous
// image current.
void SelectImage();

// The image name a typed text gives: its first 20 characters, cut at the first '.'.
std::string ImageNameOf(std::string_view text);

// The result file's name for an image name: the name and ".DAT", cut to 20 characters.
std::string ResultFileNameOf(std::string_view imageName);

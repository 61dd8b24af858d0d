#pragma once

#include <string>

// The result file that `count --append` writes for an image: in the folder of the image file,
// under the name the window program gives it when the image's name is typed at its prompt (the
// first 20 characters of the argument's file name up to the first dot, in capitals, then
// ".DAT", cut to 20 characters). An entry of that name in any letter case is that file (the
// exact spelling first, otherwise the first in byte order), as in the window program. Touches
// no program state.
std::string ResultFilePathFor(const std::string& argument, const std::string& imageFile);

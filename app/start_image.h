#pragma once

#include <string>

// The image the window program is started with (`korvalumetrika IMAGE`). The program works in
// the image's folder, and at the first name prompt the image's file name is typed for the user,
// so the selection finds it as it finds a typed name.

// Changes to the folder of `image` (to `image` itself when it is a folder) and keeps its file
// name for the first prompt. False, with the reason, when the folder cannot be entered.
bool StartWithImage(const std::string& image, std::string* error);

// Types the kept file name and Enter into the key queue, once; nothing when there is none.
void TypeStartImageName();

#pragma once

#include <string>
#include <string_view>

#include "platform/outcome.h"

// The image the window program is started with (`korvalumetrika IMAGE`). The program works in
// the image's folder and selects the image at the first name prompt, where its name is typed
// for the user.

// True when `argument` names an entry of the file system (a file or a folder, its name in any
// letter case), or is a name the N command finds an image for (NAME.VLS, NAME.PCX, NAME with
// an image extension).
bool NamesImage(const std::string& argument);

// Changes to the folder of `image` (to `image` itself when it is a folder: then no image is
// selected) and keeps the name under which the first prompt selects it. A file is selected
// under the name TypedImageNameOf gives it: its NAME.VLS when that exists, otherwise the file
// is imported into NAME.VLS first, as `korvalumetrika import` imports it (a PCX file as the N
// command converts it: its top-left 512 x 510 pixels). A name without a dot that is no file is
// taken for the file the N command finds for it (`korvalumetrika sun` finds SUN.VLS,
// SUN.PCX, sun.fits, ...), and a word is taken so before a file of that name; a result file is
// never taken for an image. When the folder cannot be entered, the image is not there or cannot
// be imported, or its save fails, nothing is kept and the program must not start: the failure's
// reason is the lines for standard error, its exit code 1 when the image cannot be had, 2 for a
// name that names nothing, or the run-time error of a save that failed (128 + N when signal N
// stopped it).
Outcome<void> StartWithImage(const std::string& image);

// Types the kept name and Enter into the key queue, once; nothing when there is none.
void TypeStartImageName();

#pragma once

// The X command: switches the image view between the whole image at half resolution and 256 x
// 255 image pixels shown one to one. The full-resolution view is centred on the cursor, or on
// the Region's centre once a region smaller than the image is marked, and kept inside the
// image; the cursor is brought into it. X again shows the whole image with the cursor where the
// user put it: where it stood before the first X when it has not been moved since, or where it
// was moved to. The view is redrawn either way (through the FilterWindow, as P draws it), which
// removes grids and region lines.
void FullResolutionCommand();

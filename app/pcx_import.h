#pragma once

// Converts the PCX file of the current image (App().imageName + ".PCX", found without regard
// to letter case) into the image store and saves the store as App().imageName + ".VLS". Only
// files of one plane of 8-bit pixels, encoded by runs (encoding 1) or not at all (encoding 0),
// are converted; any other kind is refused with "!! Zly format PCX !!" on the message line,
// nothing is written, and the answer is false. A decoded byte is stored as its brightness
// unchanged, unless a palette follows the image data and says otherwise: then each byte takes
// its palette entry's grey (PcxPaletteFollows, PcxBrightnessOf). The parts of the store that
// the picture does not cover are 0. "** CAKAJTE **" blinks on the status line while the rows are decoded. A file
// shorter than its header announces ends the program with run-time error 100 before anything
// is written.
bool ImportPcx();

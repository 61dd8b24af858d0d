#pragma once

// The S command: lists the names of the .VLS entries of the current directory in the band
// (kBand, screen/layout.h), 31 to a page with a key between pages, waits for a key after the last page
// and leaves the band cleared. The frame is drawn in the colour in force when it starts; the
// names leave colour 12 and the empty fill current. Changes no AppState field.
void ShowCatalogue();

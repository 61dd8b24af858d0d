#pragma once

// The L command: the records of the current image's result file as (ln R, ln N) text, 20 to a
// page in the band at the bottom of the screen, paged with PageDown and PageUp until Esc. It
// only reads the file and leaves it positioned at its end; it clears the band when it ends and
// leaves colour 11 and the empty fill.
void ShowListing();

#pragma once

// The ? command (and F1): a list of every key, the old commands and the new ones with the keys
// of the cursor loops and of the histogram, drawn over the middle of the screen where the graph
// stands. Any key closes it (both codes of an extended one are read) and the covered area is
// put back exactly; the drawing colour is kept.
void ShowKeyOverlay();

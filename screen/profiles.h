#pragma once

// The brightness profiles beside the image view and the list of rasters that tile a region.

// Plots, in colour 15, the brightness of every column of the row that the view draws (every
// even one at half resolution) in the row-profile strip (base line y = 330) and of every row of
// the column that it draws in the column-profile strip (base line x = 330), each value set to 0
// outside the FilterWindow. Clears nothing. Returns the level for the information panel: the
// filtered brightness of the cursor pixel at a drawn column, of the pixel to its left at an
// odd one of the half-resolution view, and of the pixel itself at column 1.
int DrawProfiles(int row, int column);

// Rewrites the raster line with every raster 2..256 that divides both the width and the height
// of the region spanned by the first corner (regionX1, regionY1) and the cursor. Clears the line
// with the current fill and writes in the current colour.
void ListPossibleRasters();

#pragma once

// The cross-hair over the image view and the two commands that move it: the brightness cut (J),
// which shows the profiles along the cursor's row and column, and the region selection (O).

// Makes the four cross-hair line images on the unseen page; nothing is shown. Runs once at
// start-up, before the main screen is drawn. Memory that cannot be reserved ends the program
// with run-time error 203.
void PrepareCursorImages();

// Releases the cross-hair images; harmless when they were never made.
void ReleaseCursorImages();

// Writes the cursor-key help on the prompt line. Leaves colour 10, the fill painting colour 0
// and horizontal text.
void ShowKeyHelp();

// The cursor loop of the J command and of the first corner of O: moves the cross-hair with the
// cursor keys until Enter or Esc, both of which accept. While App().selectingRegion is false it
// also shows the profiles, the markers and the level, and leaves both strips empty at the end.
void MoveCursor();

// The cursor loop of the second corner of O: MoveCursor in region mode that also rewrites the
// list of possible rasters after every key. Until the first key the raster line keeps what it
// showed before.
void MoveSecondCorner();

// The J command: key help, the cursor loop with the profiles, then the prompt line cleared.
void BrightnessCutCommand();

// The O command: the user confirms two corners, which become the Region (ordered, so that
// regionX1 <= regionX2 and regionY1 <= regionY2); lines through both corners stay in the view
// and the region field is rewritten.
void RegionCommand();

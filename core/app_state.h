#pragma once

#include <cstdint>
#include <string>

// The program-wide state record, shared by all commands. Integers that the old program held in
// 16 bits keep their ranges; the counts are 32 bits so that rasters 1 and 2 over large regions
// give true counts.
struct AppState {
  // The Region: inclusive image columns regionX1..regionX2 and rows regionY1..regionY2.
  int regionX1 = 1, regionY1 = 1;
  int regionX2 = 512, regionY2 = 510;
  // The larger and the smaller raster (side of a grid square in image pixels).
  int raster1 = 8, raster2 = 4;
  // The last accepted pair of rasters.
  int lastRaster1 = 8, lastRaster2 = 4;
  // Occupied squares found for raster1 and raster2.
  std::int32_t count1 = 0, count2 = 0;
  double dimension = 0;
  // The cross-hair position (column, row).
  int cursorX = 256, cursorY = 255;
  // The FilterWindow: brightness values filterLow..filterHigh belong to the spot.
  int filterLow = 0, filterHigh = 255;
  bool selectingRegion = false;
  // The last number typed lay in its range.
  bool InputAccepted = false;
  // Current image name without extension, at most 20 characters.
  std::string imageName;
  // Name of the open ResultFile, at most 20 characters.
  std::string resultFileName;
  // An image is selected and its ResultFile is open.
  bool resultFileOpen = false;
  // The view's own modes, both off at the start, when it is drawn as the old program drew it.
  // W: the pixels inside the FilterWindow drawn stretched over the greys 8..15, the rest black.
  bool highlightWindow = false;
  // X: the view shows 256 x 255 image pixels one to one, from column viewColumn1 and row
  // viewRow1, instead of the whole image at half resolution.
  bool fullResolution = false;
  int viewColumn1 = 1, viewRow1 = 1;
};

AppState& App();

// Puts every field back to its start value.
void ResetAppState();

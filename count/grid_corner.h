#pragma once

#include "count/count_source.h"
#include "measure/box_counter.h"
#include "measure/series_measurement.h"

// Where a count lays its grid. The covering grid starts at the region's first pixel in the
// numbering the user gives the region in: on a source numbered from the bottom (FITS, and the
// arrays that hold FITS rows) at its bottom-left corner (X1, Y1), boxes
// [X1 + kR, X1 + (k+1)R) x [Y1 + jR, Y1 + (j+1)R) as ds9 numbers the pixels; on a top-down
// picture (PNG, TIFF, JPEG, PCX, the .VLS store) at its top-left corner. Origin shifts are
// measured from that corner. The seed grid is V's, laid from the top-left corner as the window
// shows every picture.
enum class GridCorner { TopLeft, BottomLeft };

GridCorner GridCornerOf(const CountSource& source, measure::Grid grid);

// The name of a corner as the outputs write it: "top-left", "bottom-left".
const char* GridCornerName(GridCorner corner);

// MeasureSeries of a selection of the source's picture (rows from the top) over `region` (in the
// picture's numbering, RegionInImage), its grid laid from the corner GridCornerOf names. From the
// bottom-left corner the selection is turned upside down for the count and back again in place
// (SourceRowOrder), so that no second mask is made; it is as it was when the call returns.
measure::SeriesMeasurement MeasureFromGridCorner(measure::WindowMask& selection, const CountSource& source,
                                                 const measure::Region& region, const measure::SeriesPlan& plan,
                                                 const measure::SeriesCheckpoint& checkpoint);

// A selection of the picture (rows from the top) seen in the source's row order while this
// lives: turned upside down in place for a source whose rows run from the bottom (`turn`), and
// turned back when this goes, however the work in between ends.
class SourceRowOrder {
 public:
  SourceRowOrder(measure::WindowMask& selection, bool turn) : selection_(selection), turn_(turn) {
    if (turn_) selection_.TurnUpsideDown();
  }
  ~SourceRowOrder() {
    if (turn_) selection_.TurnUpsideDown();
  }
  SourceRowOrder(const SourceRowOrder&) = delete;
  SourceRowOrder& operator=(const SourceRowOrder&) = delete;

 private:
  measure::WindowMask& selection_;
  bool turn_;
};

#include "count/grid_corner.h"

GridCorner GridCornerOf(const CountSource& source, measure::Grid grid) {
  return source.rowsFromBottom && grid == measure::Grid::Cover ? GridCorner::BottomLeft : GridCorner::TopLeft;
}

const char* GridCornerName(GridCorner corner) { return corner == GridCorner::BottomLeft ? "bottom-left" : "top-left"; }

measure::SeriesMeasurement MeasureFromGridCorner(measure::WindowMask& selection, const CountSource& source,
                                                 const measure::Region& region, const measure::SeriesPlan& plan,
                                                 const measure::SeriesCheckpoint& checkpoint) {
  if (GridCornerOf(source, plan.grid) == GridCorner::TopLeft)
    return measure::MeasureSeries(selection, region, plan, checkpoint);
  // Turned upside down, the selection's rows are in the source's own order, and the region in its
  // numbering is the same region there: the counter's grid, laid from the first row, starts at
  // the source's bottom row.
  const SourceRowOrder turned(selection, true);
  return measure::MeasureSeries(selection, RegionInSource(region, source), plan, checkpoint);
}

#pragma once

// The R and V commands: choosing the two rasters, and measuring the box-counting dimension.

// The R command: asks for two rasters of 1..256 and keeps the larger as raster1 and the smaller
// as raster2. A 0, an empty entry or a number out of range in either prompt keeps the previous
// pair. The raster field is redrawn in every case.
void SetRasters();

// The V command: counts the occupied boxes for both rasters, computes the dimension
// ln(count2 / count1) / ln(raster1 / raster2), shows counts and dimension and appends the two
// result records. When a count is 0, or the rasters are equal so that no dimension exists, it
// reports that on the message line and shows and writes nothing; the counts are kept.
void MeasureDimension();

// Appends the records (ln raster1, ln count1) and (ln raster2, ln count2) as one pair at the
// real end of the open ResultFile, on the disk before it returns. Both counts are at least 1.
// When the file is not a result file it is left untouched and a message says so.
void AppendResults();

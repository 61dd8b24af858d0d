#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/outcome.h"
#include "image/fits/fits_file.h"
#include "image/grey_mapping.h"
#include "image/plane_statistics.h"
#include "image/sample_plane.h"
#include "image/sample_row_blocks.h"
#include "image/solar_coordinates.h"
#include "measure/box_counter.h"

// The image an IMAGE argument of `korvalumetrika count` stands for, found and read.

// Its samples are all that is kept of it: every window reads them where they lie, a grey window
// mapping them to levels a few rows at a time as it builds its mask. Or, for a count whose
// windows need no more of the frame than their masks, not even they: each window reads the file
// again a block of rows at a time (`rowBlocks`).
struct CountSource {
  std::string path;  // the image file read
  int width = 0;     // the picture's size
  int height = 0;
  // The source numbers its rows from the bottom, as FITS does: its first row is the picture's
  // last (the picture's rows are numbered from the top).
  bool rowsFromBottom = false;
  // How many of its pixels are undefined (NaN, blank): they alone are level 0 when there are any.
  // Unknown (0) for a source read in blocks, whose windows count them as they read.
  std::int64_t undefined = 0;
  // The samples' range and undefined pixels when they were found as the source was made; a grey
  // window finds them otherwise.
  std::optional<PlaneStatistics> statistics;
  // The samples read from the file, rows from the top.
  std::optional<SamplePlane> samples;
  // Or samples that a caller holds in memory (a script's array), seen where they lie.
  std::optional<SampleView> heldSamples;
  // Or the file's samples read a block of rows at a time, pass after pass (a plain FITS file).
  std::shared_ptr<SampleRowBlocks> rowBlocks;
  // What the FITS header says; nothing for a source without one.
  SolarCoordinates coordinates{CheckedFitsHeader()};
  // The FITS header itself, every card of 80 characters; empty for a source without one.
  std::string header;
  // FITS: the HDU read (from 0, the primary) and its EXTNAME; -1 for other formats.
  int hdu = -1;
  std::string hduName;

  // The samples, read or held; not of a source read in blocks.
  SampleView Samples() const { return heldSamples ? *heldSamples : samples->View(); }
};

// The image file that an IMAGE argument stands for, in the folder the argument names: the file
// of that path; for a name without a dot, the image of that name as the N command finds it (its
// first 20 characters: NAME.VLS, NAME.PCX, then NAME with an imported extension); for a file
// name, that entry in any letter case. A file name that is not there stands for no other file:
// a missing sun.fits is never a measurement of SUN.VLS. A result file (IsResultFileName) is
// never taken for an image.
Outcome<std::string> LocateImage(const std::string& argument);

// The image found for the argument, read, its statistics found once; fails before reading when
// the grey mapping's numbers are unsound. `hdu` chooses the HDU of a FITS file. The reader's
// notes (SamplePlane::notes) are put at `notes`.
Outcome<CountSource> ReadCountSource(const std::string& argument, const GreyMapping& mapping, const FitsHduChoice& hdu = {},
                                     std::vector<std::string>* notes = nullptr);

// ReadCountSource of an image located already (LocateImage's answer for its argument), so that a
// run that needs the image's place before it counts (the result files of --append) finds it once.
// With SourceReading::InBlocks, an image that can be read a block of rows at a time (a plain FITS
// file, OpenImageRowBlocks) is opened so (CountSource::rowBlocks) rather than read; any other is
// read whole.
enum class SourceReading { Whole, InBlocks };
Outcome<CountSource> ReadLocatedCountSource(Outcome<std::string> path, const GreyMapping& mapping,
                                            const FitsHduChoice& hdu = {}, std::vector<std::string>* notes = nullptr,
                                            SourceReading reading = SourceReading::Whole);

// The region of the picture (rows from the top) that a region in the source's numbering
// stands for: the whole image when none is given; a region reaching beyond the image fails.
Outcome<measure::Region> RegionInImage(const std::optional<measure::Region>& given, const CountSource& source);

// The region of the source's pixels (in its numbering) around helioprojective corners: the
// bounding box of the four corners' pixel positions, each rounded to the nearest pixel. Fails
// without world coordinates, or when the box does not lie within the image.
Outcome<measure::Region> RegionOfArcsec(const Helioprojective& corner1, const Helioprojective& corner2,
                                        const CountSource& source);

// A region of the picture in the source's numbering again, as the outputs show it.
measure::Region RegionInSource(const measure::Region& inImage, const CountSource& source);

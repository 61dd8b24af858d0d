#pragma once

#include <optional>
#include <string>

#include "platform/outcome.h"
#include "image/grey_image.h"
#include "image/image_import.h"
#include "image/sample_plane.h"
#include "image/solar_coordinates.h"
#include "measure/box_counter.h"

// The image an IMAGE argument of `korvalumetrika count` stands for, found and read.

struct CountSource {
  std::string path;  // the image file read
  // At the source's own size, rows from the top; for samples a caller holds in memory and that
  // no grey window reads, its size alone, without levels.
  GreyImage grey;
  // The source numbers its rows from the bottom, as FITS does: its first row is the grey
  // image's last.
  bool rowsFromBottom = false;
  // How many of its pixels are undefined (NaN, blank): they alone are level 0 when there are any.
  std::int64_t undefined = 0;
  // The samples themselves, rows from the top as the grey image's: kept only when asked for.
  std::optional<SamplePlane> samples;
  // Or samples that a caller holds in memory (a script's array), seen where they lie.
  std::optional<SampleView> heldSamples;
  // What the FITS header says; nothing for a source without one.
  SolarCoordinates coordinates{std::string()};

  // The samples, kept or held; nothing when there are none.
  std::optional<SampleView> Samples() const {
    if (heldSamples) return heldSamples;
    if (samples) return samples->View();
    return std::nullopt;
  }
};

// The image file that an IMAGE argument stands for, in the folder the argument names: the file
// of that path; for a name without a dot, the image of that name as the N command finds it (its
// first 20 characters: NAME.VLS, NAME.PCX, then NAME with an imported extension); for a file
// name, that entry in any letter case. A file name that is not there stands for no other file:
// a missing sun.fits is never a measurement of SUN.VLS.
Outcome<std::string> LocateImage(const std::string& argument);

// The image found for the argument, read and mapped to grey levels; with `keepSamples` its
// samples are kept beside the levels.
Outcome<CountSource> ReadCountSource(const std::string& argument, const GreyMapping& mapping, bool keepSamples);

// The region of the grey image (rows from the top) that a region in the source's numbering
// stands for: the whole image when none is given; a region reaching beyond the image fails.
Outcome<measure::Region> RegionInImage(const std::optional<measure::Region>& given, const CountSource& source);

// The region of the source's pixels (in its numbering) around helioprojective corners: the
// bounding box of the four corners' pixel positions, each rounded to the nearest pixel. Fails
// without world coordinates, or when the box does not lie within the image.
Outcome<measure::Region> RegionOfArcsec(const Helioprojective& corner1, const Helioprojective& corner2,
                                        const CountSource& source);

// A region of the grey image in the source's numbering again, as the outputs show it.
measure::Region RegionInSource(const measure::Region& inImage, const CountSource& source);

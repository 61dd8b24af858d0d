#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/outcome.h"
#include "measure/series_result.h"

// What `korvalumetrika count --append` writes: for each consecutive pair of rasters whose counts
// are both above 0, the two records V writes, (ln R1, ln N1) then (ln R2, ln N2); all the pairs
// of one image are one locked, synced append to the image's result file (ResultFilePathFor),
// which must be a result file (result_append.h).

// Appends the measurement's pairs to the result file; answers the file when a pair went to it,
// the empty text when no pair had two counts above 0.
Outcome<std::string> AppendCountRecords(const std::string& resultFile, const measure::SeriesMeasurement& measurement);

// Two IMAGE arguments of one run that would append to the same result file, named with it
// ("sun and sun.fits would both append to ./SUN.DAT"); nothing when each has its own. An
// argument that names no image appends nowhere.
// `located` holds LocateImage's answer for each image, in their order.
std::optional<std::string> SharedResultFile(const std::vector<std::string>& images,
                                            const std::vector<Outcome<std::string>>& located);

#pragma once

#include <pybind11/pybind11.h>

// korvalumetrika._core.count_file / count_array / count_selection: one image counted as
// `korvalumetrika count` counts it, the options given as the package's keywords (a dict, read by
// RequestOfKeywords), the answer a list of MeasurementDict's, one for each window of the request
// in its order; count_keywords lists the keywords. The interpreter's lock is let
// go while the image is read and counted; between the rasters and grid origins of the count it is
// taken back for a moment to see whether Ctrl-C was pressed or `stop` (a callable, or None) asks
// to stop, and KeyboardInterrupt ends the count. Raises ValueError for bad options and requests
// (a region beyond the image, a window the image cannot have, a plan beyond a count's limits),
// OSError for a file that cannot be found or read, MemoryError when the memory runs out.
void DefineCount(pybind11::module_& module);

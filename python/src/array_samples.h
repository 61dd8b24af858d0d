#pragma once

#include <pybind11/numpy.h>

#include "core/sample_view.h"

// How the counting core sees a numpy array: where its samples lie, without a copy.

// The samples of a 2-D array of uint8, int16, uint16, int32, float32 or float64, in any byte order
// and with any strides (a slice, a transposed or flipped view): row 0 of the view is the array's
// row 0. With `rowsFromBottom` the view starts at the array's last row instead, for arrays whose
// first row is the bottom of the picture (a sunpy map's, as FITS stores it). The array must
// outlive the view. Raises ValueError for another dtype, another number of dimensions or an
// empty array.
SampleView SamplesOfArray(const pybind11::array& array, bool rowsFromBottom);

/*
 * Describes a numpy array's memory as a SampleView that points straight into it. The shape is
 * checked before anything else, because the later steps ask for both dimensions and strides and
 * narrow the sizes to int; the type and byte order then come from the dtype.
 */
#include "array_samples.h"

#include <climits>
#include <string>

namespace py = pybind11;

namespace {

// Kind and item size decide together: 'i' with 4 bytes is I32, while 'i' with 8 bytes (int64) is
// refused. So is bool, of kind 'b', which is why CountSelection views its array as "u1" first.
SampleType SampleTypeOf(const py::dtype& dtype) {
  const char kind = dtype.kind();
  const py::ssize_t size = dtype.itemsize();
  if (kind == 'u' && size == 1) return SampleType::U8;
  if (kind == 'i' && size == 2) return SampleType::I16;
  if (kind == 'u' && size == 2) return SampleType::U16;
  if (kind == 'i' && size == 4) return SampleType::I32;
  if (kind == 'f' && size == 4) return SampleType::F32;
  if (kind == 'f' && size == 8) return SampleType::F64;
  throw py::value_error("an image array holds uint8, int16, uint16, int32, float32 or float64 samples, or bool for a "
                        "selection, not " + py::str(static_cast<const py::object&>(dtype)).cast<std::string>() +
                        "; convert it with astype()");
}

bool IsBigEndian(const py::dtype& dtype) {
  const char order = py::cast<char>(dtype.attr("byteorder"));
  if (order == '>') return true;
  if (order == '<') return false;
  return kMachineIsBigEndian;  // '=' native, '|' single bytes
}

void CheckPictureShape(const py::array& array) {
  if (array.ndim() != 2)
    throw py::value_error("an image array has 2 dimensions (rows, columns), not " + std::to_string(array.ndim()) +
                          (array.ndim() == 3 ? "; give one plane or band of it, such as a[..., 0] or a[0]" : ""));
  if (array.shape(0) == 0 || array.shape(1) == 0) throw py::value_error("the image array holds no pixel");
  if (array.shape(0) > INT_MAX || array.shape(1) > INT_MAX) throw py::value_error("the image array is too large");
}

}  // namespace

SampleView SamplesOfArray(const py::array& array, bool rowsFromBottom) {
  CheckPictureShape(array);
  SampleView view;
  view.type = SampleTypeOf(array.dtype());
  view.bigEndian = IsBigEndian(array.dtype());
  view.height = static_cast<int>(array.shape(0));
  view.width = static_cast<int>(array.shape(1));
  view.rowStride = array.strides(0);
  view.columnStride = array.strides(1);
  const auto* first = static_cast<const std::byte*>(array.data());
  if (rowsFromBottom) {
    // With 3 rows and a stride of 100 the view starts 200 bytes in and steps by -100, so its row 2
    // is the array's row 0. A negative stride, as of a flipped array, turns positive in the same
    // way.
    first += (view.height - 1) * view.rowStride;
    view.rowStride = -view.rowStride;
  }
  view.data = first;
  return view;
}

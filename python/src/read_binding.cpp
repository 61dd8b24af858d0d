/*
 * Reads an image file for Python and answers with its pixels, its header and the row order.
 * ReadImage reads with the interpreter's lock released, then takes one of two ways: StoredArray
 * wraps the plane's own samples without a copy, while PhysicalArray converts them row by row to
 * float64. HoldsPhysicalValues makes that choice.
 */
#include "read_binding.h"

#include <pybind11/numpy.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "image/image_import.h"
#include "measure/sample_values.h"
#include "python_errors.h"

namespace py = pybind11;

namespace {

py::dtype DtypeOf(SampleType type) {
  // The pointer only carries the type T into the lambda and is never read.
  return WithSampleType(type, []<typename T>(T*) { return py::dtype::of<T>(); });
}

bool HoldsPhysicalValues(const SamplePlane& plane) {
  return plane.scale == 1 && plane.zero == 0 && !plane.blank;
}

// The plane's samples as an array that owns the plane.
py::array StoredArray(std::unique_ptr<SamplePlane> plane) {
  const py::ssize_t size = SampleBytes(plane->type);
  const std::vector<py::ssize_t> shape{plane->height, plane->width};
  const std::vector<py::ssize_t> strides{plane->width * size, size};
  const void* samples = plane->samples.data();
  const py::dtype dtype = DtypeOf(plane->type);
  // Shape, strides, type and sample address are all taken before release() empties the pointer;
  // the capsule then deletes the plane once no array refers to it.
  py::capsule owner(plane.release(), [](void* held) { delete static_cast<SamplePlane*>(held); });
  return py::array(dtype, shape, strides, samples, owner);
}

py::array PhysicalArray(const SamplePlane& plane) {
  py::array_t<double> values({plane.height, plane.width});
  const SampleView view = plane.View();
  double* out = values.mutable_data();
  for (int row = 0; row < plane.height; ++row)
    measure::ReadPhysicalValues(view, row, 0, plane.width, out + static_cast<std::ptrdiff_t>(row) * plane.width);
  return values;
}

py::tuple ReadImage(const std::filesystem::path& path, const std::string& hdu) {
  FitsHduChoice choice;
  if (!hdu.empty()) {
    const Outcome<FitsHduChoice> parsed = ParseFitsHduChoice(hdu);
    if (!parsed) throw py::value_error("hdu=" + hdu + ": " + parsed.reason());
    choice = *parsed;
  }
  std::optional<Outcome<SamplePlane>> read;
  {
    py::gil_scoped_release unlocked;
    read = ReadSourceImage(path.string(), choice);
  }
  // Raised only after the block above has taken the lock back, as setting a Python error needs it.
  if (!*read) RaiseOSError(read->reason());
  SamplePlane& plane = **read;
  // Moved out first, since the plane itself may be moved into the array below.
  std::string header = std::move(plane.header);
  const bool rowsFromBottom = plane.rowsFromBottom;
  py::array pixels = HoldsPhysicalValues(plane) ? StoredArray(std::make_unique<SamplePlane>(std::move(plane)))
                                                : PhysicalArray(plane);
  return py::make_tuple(pixels, py::bytes(header), rowsFromBottom);
}

}  // namespace

void DefineReadImage(py::module_& module) { module.def("read_image", &ReadImage, py::arg("path"), py::arg("hdu")); }

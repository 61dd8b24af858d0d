#include "count_binding.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "array_samples.h"
#include "count/count_held_source.h"
#include "count/count_image.h"
#include "count/count_source.h"
#include "image/fits/fits_cards.h"
#include "measurement_dict.h"
#include "python_errors.h"
#include "request_keywords.h"

namespace py = pybind11;

namespace {

// Takes the interpreter's lock for a moment: Ctrl-C, or `stop` answering true, raises
// KeyboardInterrupt through the count.
measure::SeriesCheckpoint CheckpointOf(const py::object& stop) {
  return [&stop] {
    py::gil_scoped_acquire locked;
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    if (!stop.is_none() && stop().cast<bool>()) {
      PyErr_SetNone(PyExc_KeyboardInterrupt);
      throw py::error_already_set();
    }
  };
}

// The measurement of each window, or the exception of the failure: once the image is read, every
// failure is of the request (a region beyond the image, a window this image cannot have, a plan
// beyond the limits).
py::list ResultOf(Outcome<MeasuredImage>& measured, const CountRequest& request, const std::string& name) {
  if (!measured) throw py::value_error(measured.reason());
  if (!measured->failure.empty()) throw py::value_error(measured->failure);
  py::list results;
  for (CountedImage& counted : measured->counted) {
    counted.name = name;
    results.append(MeasurementDict(counted, LayoutOf(request)));
  }
  return results;
}

py::list CountFile(const py::dict& keywords, const std::string& name, const std::string& path, const py::object& stop) {
  const CountRequest request = RequestOfKeywords(keywords, path);
  std::optional<Outcome<MeasuredImage>> measured;
  {
    py::gil_scoped_release unlocked;
    Outcome<CountSource> source = ReadCountSource(path, request.mapping, request.hdu);
    if (!source) {
      py::gil_scoped_acquire locked;
      RaiseOSError(path + ": " + source.reason());
    }
    measured = CountReadImage(request, path, *source, CheckpointOf(stop));
  }
  return ResultOf(*measured, request, name);
}

py::list CountArray(const py::dict& keywords, const std::string& name, const py::array& array, bool rowsFromBottom,
                    const py::bytes& header, const py::object& stop) {
  const CountRequest request = RequestOfKeywords(keywords, name);
  const SampleView samples = SamplesOfArray(array, rowsFromBottom);
  const std::string headerText = header;
  std::optional<Outcome<MeasuredImage>> measured;
  {
    py::gil_scoped_release unlocked;
    if (const Outcome<CheckedFitsHeader> checked = CheckFitsHeaderCards(headerText); !checked) {
      py::gil_scoped_acquire locked;
      throw py::value_error(name + ": the header: " + checked.reason());
    }
    const CountSource source = HeldCountSource(samples, rowsFromBottom, headerText);
    measured = CountReadImage(request, name, source, CheckpointOf(stop));
  }
  return ResultOf(*measured, request, name);
}

py::list CountSelection(const py::dict& keywords, const std::string& name, const py::array& array, bool rowsFromBottom,
                        const py::object& stop) {
  for (const auto& [key, value] : keywords)
    if (IsWindowKeyword(key.cast<std::string>()) && !value.is_none())
      throw py::value_error("a selection is counted as given: no window option applies to it");
  CountRequest request = RequestOfKeywords(keywords, name);
  request.windows = {kSelectedSamples};
  // numpy's booleans are bytes of 0 and 1: seen as uint8 where they lie.
  const py::array bytes = array.attr("view")("u1");
  const SampleView selection = SamplesOfArray(bytes, rowsFromBottom);
  std::optional<Outcome<MeasuredImage>> measured;
  {
    py::gil_scoped_release unlocked;
    const CountSource source = HeldCountSource(selection, rowsFromBottom, "");
    measured = CountReadImage(request, name, source, CheckpointOf(stop));
  }
  return ResultOf(*measured, request, name);
}

}  // namespace

void DefineCount(py::module_& module) {
  module.def("count_file", &CountFile, py::arg("keywords"), py::arg("name"), py::arg("path"), py::arg("stop"));
  module.def("count_array", &CountArray, py::arg("keywords"), py::arg("name"), py::arg("array"),
             py::arg("rows_from_bottom"), py::arg("header"), py::arg("stop"));
  module.def("count_selection", &CountSelection, py::arg("keywords"), py::arg("name"), py::arg("array"),
             py::arg("rows_from_bottom"), py::arg("stop"));
  module.def("count_keywords", &CountKeywords);
}

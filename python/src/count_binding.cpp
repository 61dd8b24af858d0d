#include "count_binding.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "array_samples.h"
#include "cli/count_held_source.h"
#include "cli/count_image.h"
#include "cli/count_options.h"
#include "cli/count_source.h"
#include "measurement_dict.h"
#include "python_errors.h"

namespace py = pybind11;

namespace {

CountOptions OptionsOf(std::vector<std::string> arguments, const std::string& name) {
  arguments.push_back("--");
  arguments.push_back(name);
  CountCommandLine line = ReadCountCommandLine(arguments, 1);
  if (line.outcome == ParseOutcome::Help) throw py::value_error("help is not an option of a count; see help(korvalumetrika.count)");
  if (line.outcome == ParseOutcome::BadUsage) throw py::value_error(line.error);
  return std::move(line.options);
}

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
py::list ResultOf(ImageOutcome& outcome, const CountOptions& options, const std::string& name) {
  if (!outcome.error.empty()) throw py::value_error(outcome.error);
  py::list measured;
  for (CountedImage& counted : outcome.counted) {
    counted.name = name;
    measured.append(MeasurementDict(counted, LayoutOf(options)));
  }
  return measured;
}

py::list CountFile(const std::vector<std::string>& arguments, const std::string& name, const std::string& path,
                   const py::object& stop) {
  const CountOptions options = OptionsOf(arguments, path);
  ImageOutcome outcome;
  {
    py::gil_scoped_release unlocked;
    Outcome<CountSource> source = ReadCountSource(path, options.mapping);
    if (!source) {
      py::gil_scoped_acquire locked;
      RaiseOSError(path + ": " + source.reason());
    }
    outcome = CountReadImage(options, path, *source, CheckpointOf(stop));
  }
  return ResultOf(outcome, options, name);
}

py::list CountArray(const std::vector<std::string>& arguments, const std::string& name, const py::array& array,
                    bool rowsFromBottom, const py::bytes& header, const py::object& stop) {
  const CountOptions options = OptionsOf(arguments, name);
  const SampleView samples = SamplesOfArray(array, rowsFromBottom);
  const std::string headerText = header;
  ImageOutcome outcome;
  {
    py::gil_scoped_release unlocked;
    const Outcome<CountSource> source = HeldCountSource(samples, rowsFromBottom, headerText);
    if (!source) {
      py::gil_scoped_acquire locked;
      throw py::value_error(name + ": " + source.reason());
    }
    outcome = CountReadImage(options, name, *source, CheckpointOf(stop));
  }
  return ResultOf(outcome, options, name);
}

py::list CountSelection(const std::vector<std::string>& arguments, const std::string& name, const py::array& array,
                        bool rowsFromBottom, const py::object& stop) {
  CountOptions options = OptionsOf(arguments, name);
  options.windows = {kSelectedSamples};
  // numpy's booleans are bytes of 0 and 1: seen as uint8 where they lie.
  const py::array bytes = array.attr("view")("u1");
  const SampleView selection = SamplesOfArray(bytes, rowsFromBottom);
  ImageOutcome outcome;
  {
    py::gil_scoped_release unlocked;
    const Outcome<CountSource> source = HeldCountSource(selection, rowsFromBottom, "");
    outcome = CountReadImage(options, name, *source, CheckpointOf(stop));
  }
  return ResultOf(outcome, options, name);
}

}  // namespace

void DefineCount(py::module_& module) {
  module.def("count_file", &CountFile, py::arg("arguments"), py::arg("name"), py::arg("path"), py::arg("stop"));
  module.def("count_array", &CountArray, py::arg("arguments"), py::arg("name"), py::arg("array"),
             py::arg("rows_from_bottom"), py::arg("header"), py::arg("stop"));
  module.def("count_selection", &CountSelection, py::arg("arguments"), py::arg("name"), py::arg("array"),
             py::arg("rows_from_bottom"), py::arg("stop"));
}

/*
 * Gives Python the sample counts of an image file, a numpy array or a ready selection, and the
 * grey picture for plotting. Each counting entry turns its keywords into a request and its image
 * into a CountSource, runs CountReadImage with the interpreter's lock released, and builds the
 * list of dicts once the lock is back. The lock decides the layout throughout: Python objects are
 * made, and Python errors raised, only while it is held.
 */
#include "count_binding.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "array_samples.h"
#include "count/count_held_source.h"
#include "count/count_image.h"
#include "count/count_source.h"
#include "count/selection_mask.h"
#include "image/grey_mapping.h"
#include "image/fits/fits_cards.h"
#include "measurement_dict.h"
#include "python_errors.h"
#include "request_keywords.h"

namespace py = pybind11;

namespace {

// Takes the interpreter's lock for a moment: Ctrl-C, or `stop` answering true, raises
// KeyboardInterrupt through the count.
measure::SeriesCheckpoint CheckpointOf(const py::object& stop) {
  // Captured by reference, because copying a py::object changes its reference count, which needs
  // the lock, and the callers make the checkpoint while it is released. The checkpoint must
  // therefore not outlive the caller's `stop`.
  return [&stop] {
    py::gil_scoped_acquire locked;
    // Python's signal handlers run inside this call, and only on the main thread; a nonzero answer
    // means that one of them has raised.
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    if (!stop.is_none() && stop().cast<bool>()) {
      // The error must be set first: error_already_set picks up the pending Python error when it
      // is constructed.
      PyErr_SetNone(PyExc_KeyboardInterrupt);
      throw py::error_already_set();
    }
  };
}

// The measurement of each window, or the exception of the failure: once the image is read, every
// failure is of the request (a region beyond the image, a window this image cannot have, a plan
// beyond the limits).
py::list ResultOf(Outcome<MeasuredImage>& measured, const CountRequest& request, const std::string& name,
                  const CountSource& source) {
  // A failure comes in two forms, an outcome without a value or a value that carries a failure
  // text; both must be ruled out before `counted` is used.
  if (!measured) throw py::value_error(measured.reason());
  if (!measured->failure.empty()) throw py::value_error(measured->failure);
  py::list results;
  for (CountedImage& counted : measured->counted) {
    // Replaces whatever name the count gave: CountFile counts under the path but reports under the
    // caller's name.
    counted.name = name;
    py::dict result = MeasurementDict(counted, LayoutOf(request));
    result["selection"] = SelectionDict(counted, source);
    results.append(std::move(result));
  }
  return results;
}

// What the script asks of every count: the selections, for Measurement.mask and plot.
CountRequest ScriptRequest(const py::dict& keywords, const std::string& image) {
  CountRequest request = RequestOfKeywords(keywords, image);
  request.keepSelections = true;
  return request;
}

// A file that cannot be read raises OSError; a failure of the count itself raises ValueError,
// through ResultOf.
py::list CountFile(const py::dict& keywords, const std::string& name, const std::string& path, const py::object& stop) {
  const CountRequest request = ScriptRequest(keywords, path);
  // Optional, so that both can be filled inside the unlocked block and still be there for ResultOf
  // after it.
  std::optional<Outcome<MeasuredImage>> measured;
  std::optional<Outcome<CountSource>> source;
  {
    py::gil_scoped_release unlocked;
    source = ReadCountSource(path, request.mapping, request.hdu);
    if (!*source) {
      // Raising needs the lock back. As the exception leaves, `locked` gives it up before
      // `unlocked` takes it again for the caller.
      py::gil_scoped_acquire locked;
      RaiseOSError(path + ": " + source->reason());
    }
    measured = CountReadImage(request, path, **source, CheckpointOf(stop));
  }
  return ResultOf(*measured, request, name, **source);
}

// With no path to go by, `name` stands for the image in the request, the count and the error
// texts.
py::list CountArray(const py::dict& keywords, const std::string& name, const py::array& array, bool rowsFromBottom,
                    const py::bytes& header, const py::object& stop) {
  const CountRequest request = ScriptRequest(keywords, name);
  const SampleView samples = SamplesOfArray(array, rowsFromBottom);
  // Copied out of the Python object while the lock is held, so that the count works on plain
  // memory.
  const std::string headerText = header;
  if (const Outcome<CheckedFitsHeader> checked = CheckFitsHeaderCards(headerText); !checked)
    throw py::value_error(name + ": the header: " + checked.reason());
  std::optional<Outcome<MeasuredImage>> measured;
  const CountSource source = HeldCountSource(samples, rowsFromBottom, headerText);
  {
    py::gil_scoped_release unlocked;
    measured = CountReadImage(request, name, source, CheckpointOf(stop));
  }
  return ResultOf(*measured, request, name, source);
}

py::list CountSelection(const py::dict& keywords, const std::string& name, const py::array& array, bool rowsFromBottom,
                        const py::object& stop) {
  // A window keyword given as None counts as not given.
  for (const auto& [key, value] : keywords)
    if (IsWindowKeyword(key.cast<std::string>()) && !value.is_none())
      throw py::value_error("a selection is counted as given: no window option applies to it");
  CountRequest request = ScriptRequest(keywords, name);
  // Replaces the windows that came with the request, so that the selection is the only one.
  request.windows = {kSelectedSamples};
  // numpy's booleans are bytes of 0 and 1: seen as uint8 where they lie.
  const py::array bytes = array.attr("view")("u1");
  // The view reinterprets memory and converts nothing, so the array must hold one-byte items.
  // `bytes` stays in scope until the count is done, as the samples lie in its memory.
  const SampleView selection = SamplesOfArray(bytes, rowsFromBottom);
  std::optional<Outcome<MeasuredImage>> measured;
  const CountSource source = HeldCountSource(selection, rowsFromBottom, "");
  {
    py::gil_scoped_release unlocked;
    measured = CountReadImage(request, name, source, CheckpointOf(stop));
  }
  return ResultOf(*measured, request, name, source);
}

// The grey levels of an image as the import maps them (rows from the top), and its undefined
// pixels, for Measurement.plot: from the file, or from the array the script counted.
py::tuple GreyPicture(const CountRequest& request, const CountSource& source) {
  const int width = source.width, height = source.height;
  // Rows come first: a picture 300 wide and 200 high gives two arrays of shape (200, 300). Both
  // are created before the lock is released; after that only their memory is written.
  py::array_t<std::uint8_t> levels({height, width});
  py::array_t<bool> undefined({height, width});
  {
    py::gil_scoped_release unlocked;
    // Statistics the source already carries are used as they are; otherwise they are computed from
    // its samples.
    const PlaneLevels mapped(source.Samples(), request.mapping,
                             source.statistics ? *source.statistics : StatisticsOf(source.Samples()));
    // Each call fills a whole row from its first element, which works because a new array_t stores
    // its rows contiguously.
    for (int row = 0; row < height; ++row) mapped.MapRow(row, levels.mutable_data(row, 0));
    // Without a mask every pixel counts as defined, and `undefined` is false throughout.
    const std::optional<measure::WindowMask> defined = DefinedPixelsOf(source);
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column)
        *undefined.mutable_data(row, column) = defined && !defined->InWindow(column, row);
  }
  return py::make_tuple(levels, undefined);
}

py::tuple GreyLevelsOfFile(const py::dict& keywords, const std::string& path) {
  const CountRequest request = RequestOfKeywords(keywords, path);
  // The lock is released only within the lambda, so it is held again when RaiseOSError is called.
  Outcome<CountSource> source = [&] {
    py::gil_scoped_release unlocked;
    return ReadCountSource(path, request.mapping, request.hdu);
  }();
  if (!source) RaiseOSError(path + ": " + source.reason());
  return GreyPicture(request, *source);
}

py::tuple GreyLevelsOfArray(const py::dict& keywords, const py::array& array, bool rowsFromBottom) {
  const CountRequest request = RequestOfKeywords(keywords, "array");
  // The temporary source lives until GreyPicture returns, and the caller's array, whose samples it
  // views, outlasts it.
  return GreyPicture(request, HeldCountSource(SamplesOfArray(array, rowsFromBottom), rowsFromBottom, ""));
}

}  // namespace

// The py::arg names are the keywords Python callers may use, so renaming one changes the
// interface. A py::array parameter accepts only a numpy array; pybind11 answers a plain list with
// TypeError.
void DefineCount(py::module_& module) {
  module.def("count_file", &CountFile, py::arg("keywords"), py::arg("name"), py::arg("path"), py::arg("stop"));
  module.def("count_array", &CountArray, py::arg("keywords"), py::arg("name"), py::arg("array"),
             py::arg("rows_from_bottom"), py::arg("header"), py::arg("stop"));
  module.def("count_selection", &CountSelection, py::arg("keywords"), py::arg("name"), py::arg("array"),
             py::arg("rows_from_bottom"), py::arg("stop"));
  module.def("count_keywords", &CountKeywords);
  module.def("grey_levels_of_file", &GreyLevelsOfFile, py::arg("keywords"), py::arg("path"));
  module.def("grey_levels_of_array", &GreyLevelsOfArray, py::arg("keywords"), py::arg("array"),
             py::arg("rows_from_bottom"));
}

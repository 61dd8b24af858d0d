#include <pybind11/pybind11.h>

#include "core/program_version.h"
#include "core/window_colours.h"
#include "count_binding.h"
#include "read_binding.h"

// korvalumetrika._core: what the Python package korvalumetrika calls; the package's own functions
// (korvalumetrika/__init__.py) turn its arguments and answers into the forms a script uses.
PYBIND11_MODULE(_core, module) {
  module.doc() = "The counting core of korvalumetrika; use the korvalumetrika package.";
  DefineReadImage(module);
  DefineCount(module);
  module.attr("version") = ProgramVersion();
  pybind11::list colours;
  for (const WindowColour& c : kWindowColourTable) colours.append(pybind11::make_tuple(c.r, c.g, c.b));
  module.attr("window_colours") = colours;
}

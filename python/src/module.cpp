#include <pybind11/pybind11.h>

#include "core/program_version.h"
#include "count_binding.h"
#include "read_binding.h"

// korvalumetrika._core: what the Python package korvalumetrika calls; the package's own functions
// (korvalumetrika/__init__.py) turn its arguments and answers into the forms a script uses.
PYBIND11_MODULE(_core, module) {
  module.doc() = "The counting core of korvalumetrika; use the korvalumetrika package.";
  DefineReadImage(module);
  DefineCount(module);
  module.attr("version") = ProgramVersion();
}

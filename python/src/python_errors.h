#pragma once

#include <pybind11/pybind11.h>

#include <string>

// Raises OSError with the message, for a file that cannot be found or read.
[[noreturn]] inline void RaiseOSError(const std::string& message) {
  PyErr_SetString(PyExc_OSError, message.c_str());
  throw pybind11::error_already_set();
}

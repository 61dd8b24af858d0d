#pragma once

#include <optional>
#include <string>

// Runs Debian's Python (/usr/bin/python3, which has numpy, astropy and sunpy as Debian packages)
// on a script of the tests, for the expectations that other projects compute.

// Whether /usr/bin/python3 can import every module of the comma-separated list.
bool PythonHasModules(const std::string& modules);

// The standard output of `/usr/bin/python3 SCRIPT ARGUMENTS` (the arguments already quoted for
// the shell), empty when it does not end with code 0; its standard error goes to the test's.
std::optional<std::string> PythonOutput(const std::string& script, const std::string& arguments);

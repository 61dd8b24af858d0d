#pragma once

#include <string>

// The path of a file of the source tree, such as "tests/solar/numpy_polyfit.py". Only the tests
// are given the source folder, so only they may include this.
inline std::string SourcePath(const std::string& relative) { return std::string(KORVA_SOURCE_DIR) + "/" + relative; }

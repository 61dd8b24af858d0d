#!/usr/bin/env bash
# Builds the program, its tests and benchmarks into build/. Further arguments are CMake options
# (the test command adds -DKORVA_WARNINGS_AS_ERRORS=ON); a build for use leaves warnings as
# warnings, so that a newer compiler's new warning does not keep anyone from the program.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVA_WARNINGS_AS_ERRORS=OFF "$@" >/dev/null
cmake --build build -j"$(nproc)"

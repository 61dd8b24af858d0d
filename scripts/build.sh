#!/usr/bin/env bash
# Builds the program, its tests and benchmarks into build/. With --program first, only the
# program and what it runs (its FITS reader module, the decoder and the decoder's libvips
# module), as scripts/run.sh needs: a fraction of the whole build. Further arguments are CMake
# options (the test command adds -DKORVA_WARNINGS_AS_ERRORS=ON); a build for use leaves warnings
# as warnings, so that a newer compiler's new warning does not keep anyone from the program.
set -euo pipefail
cd "$(dirname "$0")/.."
targets=()
if [ "${1:-}" = "--program" ]; then
  shift
  # The image library depends on the module and the decoder, so they are built with the program.
  targets=(--target korvalumetrika)
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVA_WARNINGS_AS_ERRORS=OFF "$@" >/dev/null
cmake --build build -j"$(nproc)" "${targets[@]}"

#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit and scenario tests, the tests
# of the real window under Xvfb, the Python tests and each benchmark once, briefly (build/, g++);
# the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, built with clang, so that
# the second compiler builds and runs everything too (build-asan/); and each fuzz target for a
# fixed number of inputs (build-fuzz/, clang). Every build here treats a warning as an error.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DKORVA_WARNINGS_AS_ERRORS=ON
CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVA_SANITIZE=ON \
  -DKORVA_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build-asan -j"$(nproc)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVA_FUZZERS=ON \
  -DKORVA_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)"
(cd build-fuzz && ctest --output-on-failure -j"$(nproc)")
(cd build-asan && ctest --output-on-failure -j"$(nproc)")
(cd build && ctest --output-on-failure -j"$(nproc)")

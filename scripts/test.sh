#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit and scenario tests, the tests
# of the real window under Xvfb, and each benchmark once, briefly (build/); the same tests
# under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/); and each fuzz target for
# a fixed number of inputs (build-fuzz/, built with clang).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVA_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$(nproc)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVA_FUZZERS=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)"
(cd build-fuzz && ctest --output-on-failure -j"$(nproc)")
(cd build-asan && ctest --output-on-failure -j"$(nproc)")
(cd build && ctest --output-on-failure -j"$(nproc)")

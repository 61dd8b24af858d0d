#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit and scenario tests, the tests
# of the real window under Xvfb, and each benchmark once, briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
(cd build && ctest --output-on-failure -j"$(nproc)")

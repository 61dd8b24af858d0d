#!/usr/bin/env bash
# Installs what is missing, builds the program and what it runs in the checkout (not the tests,
# benchmarks, fuzz targets or Python module, which the test command builds), and starts it in
# its window in the directory this script was called from, where the user's images and result
# files are.
set -euo pipefail
checkout="$(cd "$(dirname "$0")/.." && pwd)"
"$checkout/scripts/install-deps.sh"
"$checkout/scripts/build.sh" --program
exec "$checkout/build/korvalumetrika" "$@"

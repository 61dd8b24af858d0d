#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program in its window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/korvalumetrika "$@"

#!/usr/bin/env bash
# Installs what is missing, builds in the checkout, and starts the program in its window in the
# directory this script was called from, where the user's images and result files are.
set -euo pipefail
checkout="$(cd "$(dirname "$0")/.." && pwd)"
"$checkout/scripts/install-deps.sh"
"$checkout/scripts/build.sh"
exec "$checkout/build/korvalumetrika" "$@"

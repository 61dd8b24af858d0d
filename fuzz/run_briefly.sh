#!/usr/bin/env bash
# Runs one fuzz target for a fixed number of inputs from its seed corpus, so that the targets
# keep working: the test fails when the target reports a crash, a sanitizer finding, a broken
# invariant or a hang. The run happens in a temporary directory, where libFuzzer also keeps the
# inputs it found; they go with it, and on a failure the directory stays for its crash file.
# Usage: fuzz/run_briefly.sh FUZZER SEED_DIRECTORY RUNS [libFuzzer flags...]
set -euo pipefail
fuzzer=$(realpath "$1")
seeds=$(realpath "$2")
runs=$3
shift 3

# Memory is quicker than disk for the targets' scratch files. They make them under TMPDIR,
# which is the run's own directory, so that nothing of the run is left anywhere else.
base=/tmp
if [ -d /dev/shm ] && [ -w /dev/shm ]; then base=/dev/shm; fi
work=$(mktemp -d "$base/korva-fuzz-run-XXXXXX")
mkdir "$work/found"
cd "$work"
export TMPDIR="$work"
if "$fuzzer" -seed=1 -runs="$runs" -timeout=10 "$@" found "$seeds" >log 2>&1; then
  tail -n 1 log
  rm -rf "$work"
else
  cat log
  echo "FAIL: $(basename "$fuzzer"); the crash file and the log are in $work"
  exit 1
fi

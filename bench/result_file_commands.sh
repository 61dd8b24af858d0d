#!/usr/bin/env bash
# Times dat (in each format) and plot on a result file of 100 MB, 4.2 million measurements of
# different counts written by an encoder of the 6-byte real of its own, and prints the time and
# the largest resident memory of each run (GNU time).
#
#   bench/result_file_commands.sh [BUILD_DIR]      (default: build/ beside bench/)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work/BIG.DAT" <<'PY'
import math, sys
import numpy as np
rng = np.random.default_rng(5)
def real6(v):
    if v == 0: return bytes(6)
    m, e = math.frexp(v)
    f = round((2 * m - 1) * 2**39)
    if f == 2**39: f, e = 0, e + 1
    return bytes([e - 1 + 129]) + f.to_bytes(5, 'little')
rasters = [256, 128, 64, 32, 16, 8, 4, 2, 1]
pairs = 100_000_000 // 24
ks, counts, factors = rng.integers(0, 8, pairs), rng.integers(1, 200000, pairs), rng.integers(2, 4, pairs)
with open(sys.argv[1], 'wb') as out:
    for k, count, factor in zip(ks, counts, factors):
        out.write(real6(math.log(rasters[k])) + real6(math.log(count)) +
                  real6(math.log(rasters[k + 1])) + real6(math.log(count * factor)))
PY
for run in "dat BIG.DAT" "dat BIG.DAT --format csv" "dat BIG.DAT --format json" "plot BIG.DAT -o big.png"; do
  # shellcheck disable=SC2086
  (cd "$work" && /usr/bin/time -f "%e s, %M KB" "$build/korvalumetrika" $run 2>"$work/time" >/dev/null) ||
    { cat "$work/time"; exit 1; }
  printf '%-28s %s\n' "$run:" "$(tail -1 "$work/time")"
done

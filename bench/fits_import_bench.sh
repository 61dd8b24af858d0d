#!/bin/bash
# The import and the count of a 4096 x 4096 16-bit FITS frame as whole processes, side by side
# in one run with libvips' `vips copy` of the same file and `cat` reading it, and the import of
# the same frame as 32-bit floats beside its `vips copy`: the median wall time of several
# interleaved runs of each, and its peak resident memory (GNU time's maximum resident set size).
#   bench/fits_import_bench.sh build/korvalumetrika [RUNS]
set -euo pipefail
binary=$(realpath "$1")
runs=${2:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
/usr/bin/python3 -c "
import numpy as np; from astropy.io import fits
y, x = np.mgrid[0:4096, 0:4096].astype(np.float32); r2 = ((x - 2048)**2 + (y - 2048)**2) / 1900.0**2
disc = np.where(r2 < 1, 30000 * np.sqrt(np.clip(1 - r2, 0, 1)) ** 0.5, 200)
spot = np.where((x - 2500)**2 + (y - 1700)**2 < 120**2, 0.3, 1.0)
noise = np.random.default_rng(1).normal(0, 80, (4096, 4096))
fits.PrimaryHDU((disc * spot + noise).clip(0, 32767).astype(np.int16)).writeto('sun.fits')
fits.PrimaryHDU((disc * spot + noise).astype(np.float32)).writeto('sun32.fits')"
declare -A commands=(
  [import]="$binary import sun.fits --name SUN"
  [count]="$binary count sun.fits --window 0,100 --rasters 32,16,8,4,2"
  [vips_copy]="vips copy sun.fits copy.v"
  [cat]="cat sun.fits"
  [import_f32]="$binary import sun32.fits --name SUN32"
  [vips_f32]="vips copy sun32.fits copy.v"
)
order=(import count vips_copy cat import_f32 vips_f32)
for name in "${order[@]}"; do : >"$name.times"; done
for ((run = 0; run < runs; run++)); do
  for name in "${order[@]}"; do
    rm -f SUN.VLS SUN32.VLS copy.v
    start=$EPOCHREALTIME
    /usr/bin/time -f "%M" -o peak.txt ${commands[$name]} >/dev/null
    end=$EPOCHREALTIME
    echo "$(echo "$end - $start" | bc -l) $(cat peak.txt)" >>"$name.times"
  done
done
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
declare -A seconds
printf '%-10s %10s %10s\n' what "median ms" "peak MiB"
for name in "${order[@]}"; do
  seconds[$name]=$(cut -d' ' -f1 "$name.times" | median)
  peak=$(cut -d' ' -f2 "$name.times" | sort -n | tail -1)
  printf '%-10s %10.1f %10.1f\n' "$name" "$(echo "${seconds[$name]} * 1000" | bc -l)" "$(echo "$peak / 1024" | bc -l)"
done
echo "data: 32.0 MiB (16-bit), 64.0 MiB (32-bit float)"
ratio() { echo "${seconds[$1]} / ${seconds[$2]}" | bc -l; }
printf 'import / vips copy: %.2f\ncount / cat: %.2f\nfloat import / its vips copy: %.2f\n' "$(ratio import vips_copy)" \
  "$(ratio count cat)" "$(ratio import_f32 vips_f32)"

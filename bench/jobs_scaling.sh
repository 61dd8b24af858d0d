#!/usr/bin/env bash
# Times `count` over 64 frames, whole processes, in four ways: one process on one thread
# (--jobs 1), one process on JOBS threads (--jobs JOBS), JOBS processes at a time of one frame
# each (what GNU parallel does by default, one job an image), and JOBS processes at a time of
# 8 frames each (parallel -n 8, or -X). Prints the wall times and the speed-ups over --jobs 1.
#
#   bench/jobs_scaling.sh [BUILD_DIR] [png|vls|fits|rice] [JOBS]
#
# Frames: the synthetic sunspot, 2048 x 2048 as PNG, 16-bit FITS or 16-bit RICE-compressed FITS
# (which the decoder's process decompresses), or 512 x 510 as .VLS
# (default png, JOBS 8). xargs -P stands in for GNU parallel: it starts processes the same way.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../build}")
kind=${2:-png}
jobs=${3:-8}
program=$build/korvalumetrika
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

side=2048
[ "$kind" = vls ] && side=512
"$python" "$here/synthetic_sunspot.py" "$side" "$side" sun.raw
case $kind in
  png) convert -size "${side}x$side" -depth 8 gray:sun.raw frame.png ;;
  fits) "$python" -c "import numpy as np; from astropy.io import fits; \
fits.PrimaryHDU(np.fromfile('sun.raw', np.uint8).reshape($side, $side).astype(np.int16) * 100).writeto('frame.fits')" ;;
  rice) "$python" -c "import numpy as np; from astropy.io import fits; \
fits.HDUList([fits.PrimaryHDU(), fits.CompImageHDU(np.fromfile('sun.raw', np.uint8).reshape($side, $side).astype(np.int16) * 100, \
compression_type='RICE_1')]).writeto('frame.fits')" ;;
  vls) convert -size 512x512 -depth 8 gray:sun.raw frame.png && "$program" import frame.png --name FRAME >/dev/null &&
       rm frame.png && mv FRAME.VLS frame.VLS ;;
  *) echo "unknown kind $kind" >&2; exit 2 ;;
esac
source_frame=$(ls frame.*)
extension=${source_frame##*.}
for i in $(seq -w 1 64); do cp "$source_frame" "f$i.$extension"; done
rm "$source_frame"
options=(--origins all --rasters 32,16 --format csv --no-header)

seconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo "$(((end - start) / 1000000))"
}
one=$(seconds "$program" count f*."$extension" "${options[@]}" --jobs 1)
threads=$(seconds "$program" count f*."$extension" "${options[@]}" --jobs "$jobs")
per_frame=$(seconds sh -c "ls f*.$extension | xargs -P $jobs -n 1 $program count ${options[*]} --jobs 1")
per_eight=$(seconds sh -c "ls f*.$extension | xargs -P $jobs -n 8 $program count ${options[*]} --jobs 1")

size="${side} x $side"
[ "$kind" = vls ] && size="512 x 510"
echo "count over 64 $kind frames of $size, --origins all --rasters 32,16"
printf '%-44s %8s %9s\n' "" "wall" "speed-up"
for row in "one process, --jobs 1:$one" "one process, --jobs $jobs:$threads" \
           "$jobs processes at a time, 1 frame each:$per_frame" "$jobs processes at a time, 8 frames each:$per_eight"; do
  name=${row%:*} ms=${row##*:}
  awk -v n="$name" -v ms="$ms" -v one="$one" 'BEGIN { printf "%-44s %6d ms %8.1fx\n", n, ms, one / ms }'
done

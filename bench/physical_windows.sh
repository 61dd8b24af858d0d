#!/bin/sh
# count's relative window against a window of values, and the outline against the area, on a
# 4096 x 4096 float frame of the whole Sun (limb-darkened, one spot, NaN off the disk, a header
# with world coordinates), through the whole command: reading the file, the limb-darkening fit,
# the mask and the rasters 2..64. Prints the median of RUNS runs of each and their ratios.
#
#   bench/physical_windows.sh build/korvalumetrika [RUNS]
set -eu
binary=$(realpath "$1")
runs=${2:-7}
python=/usr/bin/python3
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

"$python" - "$folder/sun.fits" <<'PY'
import sys
import numpy as np
from astropy.io import fits
n = 4096
y, x = np.mgrid[0:n, 0:n].astype(np.float32)
c, r = (n - 1) / 2, 1900
d2 = ((x - c) ** 2 + (y - c) ** 2) / r ** 2
mu = np.sqrt(np.clip(1 - d2, 0, 1))
i = 50000 * (1 - 0.6 * (1 - mu))
s2 = (x - c - 300) ** 2 + (y - c + 200) ** 2
i = np.where(s2 < 80 ** 2, 0.75 * i, i)
i = np.where(s2 < 40 ** 2, 0.4 * i, i)
hdu = fits.PrimaryHDU(np.where(d2 < 1, i, np.nan).astype(np.float32))
for key, value in (("CTYPE1", "HPLN-TAN"), ("CTYPE2", "HPLT-TAN"), ("CUNIT1", "arcsec"), ("CUNIT2", "arcsec"),
                   ("CDELT1", 0.5), ("CDELT2", 0.5), ("CRPIX1", c + 1), ("CRPIX2", c + 1), ("CRVAL1", 0.0),
                   ("CRVAL2", 0.0), ("RSUN_OBS", 950.0), ("DSUN_OBS", 1.496e11)):
    hdu.header[key] = value
hdu.writeto(sys.argv[1])
PY

# The median wall time in seconds of `count sun.fits OPTIONS...`, run $runs times.
median() {
  for _ in $(seq "$runs"); do
    start=$(date +%s.%N)
    "$binary" count "$folder/sun.fits" --rasters 2..64 "$@" >/dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc
  done | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}

values=$(median --values ,20000)
relative=$(median --relative 0,0.65)
area=$(median --values 0,30000)
boundary=$(median --values 0,30000 --measure boundary)
echo "values   $values s"
echo "relative $relative s (fit included): $(echo "scale=2; $relative / $values" | bc)x values (goal: at most 1.5x)"
echo "area     $area s"
echo "boundary $boundary s: $(echo "scale=2; $boundary / $area" | bc)x area"

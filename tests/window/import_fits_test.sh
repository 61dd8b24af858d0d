# N in the real window with only a FITS file of the name present: the image is imported into
# SUN.VLS, selected (SUN.DAT is opened) and shown.
source "$(dirname "$0")/lib.sh"

python=/usr/bin/python3
"$python" -c 'import numpy, astropy' 2>/dev/null || { echo "SKIP: needs astropy (python3-astropy)"; exit 0; }
# Bright on its left half, dark on its right; compressed in the first extension, as archives serve it.
(cd "$WORK" && "$python" -c "
import numpy as np
from astropy.io import fits
data = np.zeros((600, 700), dtype=np.int16)
data[:, :350] = 1000
fits.HDUList([fits.PrimaryHDU(), fits.CompImageHDU(data)]).writeto('sun.fits')
")

start_xvfb
start_program
press Return                 # leaves the title screen
until_settled 1.5 press Return  # no image at the first prompt: "!! Neznamy subor !!" for a second
type_text n
type_text sun
press Return
# The view shows every second pixel from (1, 1): the bright half at the left, dark at the right.
expect_colour 20 20 15
expect_colour 200 20 0
[ -f "$WORK/SUN.VLS" ] || fail "no SUN.VLS: $(cat "$WORK/program.out")"
[ -f "$WORK/SUN.DAT" ] || fail "no SUN.DAT: the image was not selected"
[ "$(stat -c %s "$WORK/SUN.VLS")" -eq 261120 ] || fail "SUN.VLS is not 261120 bytes"
type_text q
expect_exit 0
echo "PASS"

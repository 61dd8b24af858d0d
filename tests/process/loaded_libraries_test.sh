# Each run loads only the libraries its work needs: the commands and the headless driver never
# load SDL; libvips is loaded for a picture of its kinds alone (not for a PNG), and without its
# own plugin modules; CFITSIO for a tile-compressed or compressed FITS file alone: a plain one is
# read by the program's own reader. What a run opened is seen with strace.
source "$(dirname "$0")/lib.sh"

command -v strace >/dev/null || skip "needs strace"
python=/usr/bin/python3
"$python" -c 'import numpy, astropy' 2>/dev/null || skip "needs astropy (python3-astropy)"
command -v convert >/dev/null || skip "needs ImageMagick's convert"

data=$(new_directory)
(cd "$data" && "$python" -c "
import numpy as np
from astropy.io import fits
fits.PrimaryHDU(np.arange(64 * 48, dtype=np.int16).reshape(48, 64)).writeto('frame.fits')
") || fail "astropy could not write frame.fits"
convert -size 64x48 gradient: "$data/frame.png" || fail "convert could not write frame.png"
convert "$data/frame.png" "$data/frame.tif" || fail "convert could not write frame.tif"
printf '%s' '{Enter}{Enter}t' >"$WORK/keys"
(cd "$data" && "$KORVA_BINARY" --headless --keys "$WORK/keys") >/dev/null 2>&1 || fail "T wrote no test image"

# LeakSanitizer cannot run under strace; the program's leaks are checked by the other tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Runs the program on the arguments $@ in the data folder under strace; OPENED is then the
# list of files it opened.
run_traced() {
  OPENED="$WORK/opened.$RANDOM"
  local code=0
  (cd "$data" && exec strace -f -qq -e trace=open,openat -o "$OPENED" "$KORVA_BINARY" "$@") >/dev/null 2>"$WORK/stderr" ||
    code=$?
  [ "$code" -eq 0 ] || fail "$* ended with $code: $(cat "$WORK/stderr")"
}

# Fails unless the last traced run opened (yes) or did not open (no) a file whose path matches
# the extended regular expression $2; $3 says what that file is.
expect_opened() {
  local want=$1 pattern=$2 what=$3 found=no
  # Not grep -q: ending early would cut the pipe of the first grep, which pipefail reports.
  grep -v ' = -1 ' "$OPENED" | grep -E "$pattern" >/dev/null && found=yes
  [ "$found" = "$want" ] || fail "$RUN: opened $what: $found, expected $want"
}

for run in "count --help" "count vlastny.VLS --origins all --rasters 32,16" "--headless --keys $WORK/keys" \
           "count frame.fits" "count frame.png" "count frame.tif"; do
  RUN=$run
  # shellcheck disable=SC2086  # the run's words are separate arguments
  run_traced $run
  expect_opened no '/libSDL2[^/]*\.so' "SDL2"
  case $run in
    *frame.fits*) want_fits=no want_vips=no ;;
    *frame.png*) want_fits=no want_vips=no ;;  # a PNG is read with libpng, which the program links
    *frame.tif*) want_fits=yes want_vips=yes ;;  # libvips is linked with CFITSIO itself
    *) want_fits=no want_vips=no ;;
  esac
  expect_opened "$want_fits" '/libcfitsio[^/]*\.so' "CFITSIO"
  expect_opened "$want_vips" '/libvips[^/]*\.so' "libvips"
  expect_opened no '/vips-modules-[0-9.]+/' "a plugin module of libvips"
done
echo "PASS"

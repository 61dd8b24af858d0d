# `cmake --install` puts the program into PREFIX/bin, and the installed program runs from any
# folder: it reads and writes its files there and opens nothing in the source or build tree.
source "$(dirname "$0")/lib.sh"

build=$(dirname "$KORVA_BINARY")
source_tree=$(realpath "$(dirname "$0")/../..")
[ -f "$build/cmake_install.cmake" ] || fail "$build is not a CMake build tree"

cmake --install "$build" --prefix "$WORK/prefix" >"$WORK/install.out" ||
  fail "cmake --install failed: $(cat "$WORK/install.out")"
installed="$WORK/prefix/bin/korvalumetrika"
[ -x "$installed" ] || fail "no $installed: $(find "$WORK/prefix")"

data=$(new_directory)
printf '%s' '{Enter}{Enter}t' >"$WORK/keys"
# LeakSanitizer cannot run under strace; the program's leaks are checked by the other tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
code=0
(cd "$data" && exec strace -f -qq -e trace=open,openat,creat,linkat -o "$WORK/opened" "$installed" --headless --keys "$WORK/keys") \
  >/dev/null 2>"$WORK/stderr" || code=$?
[ "$code" -eq 0 ] || fail "exit code $code: $(cat "$WORK/stderr")"
[ -f "$data/vlastny.VLS" ] || fail "T wrote no vlastny.VLS in the folder the program ran in"
grep -F -e "$source_tree" -e "$(realpath "$build")" "$WORK/opened" >"$WORK/from_tree" || true
[ ! -s "$WORK/from_tree" ] || fail "the installed program opened files of the tree: $(cat "$WORK/from_tree")"
grep -q 'vlastny.VLS' "$WORK/opened" || fail "strace saw no file the program wrote: $(head "$WORK/opened")"

# The readers of libvips and CFITSIO are modules installed beside the program: the installed
# program finds them there, not in the build tree.
printf 'P5\n2 2\n255\n\x10\x20\x30\x40' >"$data/grey.pgm"
{
  for card in "SIMPLE  =                    T" "BITPIX  =                    8" "NAXIS   =                    2" \
              "NAXIS1  =                    2" "NAXIS2  =                    2" "END"; do
    printf '%-80s' "$card"
  done
  printf '%*s' $((2880 - 6 * 80)) ''
  printf '\x10\x20\x30\x40'
  head -c $((2880 - 4)) /dev/zero
} >"$data/grey.fits"
for image in grey.pgm grey.fits; do
  code=0
  (cd "$data" && exec strace -f -qq -e trace=open,openat -o "$WORK/opened" "$installed" count "$image" --rasters 2,1) \
    >"$WORK/count.out" 2>"$WORK/stderr" || code=$?
  [ "$code" -eq 0 ] || fail "count $image: exit code $code: $(cat "$WORK/stderr")"
  grep -F -e "$source_tree" -e "$(realpath "$build")" "$WORK/opened" >"$WORK/from_tree" || true
  [ ! -s "$WORK/from_tree" ] || fail "count $image opened files of the tree: $(cat "$WORK/from_tree")"
done

# The decoder that runs libvips and CFITSIO's tile decompression is installed beside the reader
# modules, an executable, and the installed program runs it from there: a TIFF and a
# RICE-compressed FITS file read.
[ -x "$WORK/prefix/lib/korvalumetrika/korva-decode" ] || fail "no executable decoder in $WORK/prefix/lib/korvalumetrika"
vips black "$data/black.tif" 3 2 || fail "vips could not write a TIFF"
/usr/bin/python3 - "$data/rice.fits" <<'PY'
import sys
import numpy as np
from astropy.io import fits
data = (np.arange(40 * 30, dtype=np.int16).reshape(30, 40) % 97) * 3
fits.HDUList([fits.PrimaryHDU(), fits.CompImageHDU(data, compression_type="RICE_1")]).writeto(sys.argv[1])
PY
for image in black.tif rice.fits; do
  (cd "$data" && exec "$installed" count "$image" --rasters 2,1) >"$WORK/count.out" 2>"$WORK/stderr" ||
    fail "count $image from the installed program: $(cat "$WORK/stderr")"
done

# The installed Python package reads the RICE frame from any folder, with the decoder installed
# beside its extension, and never runs one that lies beside the interpreter: here a copy of the
# interpreter has a korva-decode of its own beside it, which would leave a mark.
# (A sanitizer build has no Python package.)
if [ -d "$build/python/korvalumetrika" ]; then
  package=$(find "$WORK/prefix" -path '*/korvalumetrika/__init__.py' -printf '%h\n' | head -1)
  [ -n "$package" ] || fail "cmake --install put no Python package under $WORK/prefix"
  [ -x "$package/korva-decode" ] || fail "no executable decoder beside the extension in $package"
  mkdir "$WORK/interpreter"
  cp /usr/bin/python3 "$WORK/interpreter/python3"
  printf '#!/bin/sh\ntouch %s/ran\nexit 9\n' "$WORK" >"$WORK/interpreter/korva-decode"
  chmod +x "$WORK/interpreter/korva-decode"
  read_rice='import sys, numpy as np, korvalumetrika as kv; from astropy.io import fits
pixels, header = kv.read(sys.argv[1])
expected = fits.getdata(sys.argv[1], 1)[::-1]
assert pixels.shape == expected.shape and np.array_equal(pixels, expected), "the RICE frame reads otherwise"'
  for python in /usr/bin/python3 "$WORK/interpreter/python3"; do
    (cd "$WORK/interpreter" && PYTHONPATH=$(dirname "$package") exec "$python" -c "$read_rice" "$data/rice.fits") \
      2>"$WORK/stderr" || fail "$python cannot read a RICE frame with the installed package: $(cat "$WORK/stderr")"
  done
  [ ! -e "$WORK/ran" ] || fail "the package ran the korva-decode beside the interpreter"
fi

# A decoder that is missing is said to be missing, not taken for a damaged file.
rm "$WORK/prefix/lib/korvalumetrika/korva-decode"
for image in black.tif rice.fits; do
  code=0
  (cd "$data" && exec "$installed" count "$image") >/dev/null 2>"$WORK/stderr" || code=$?
  [ "$code" -eq 1 ] || fail "count $image without the decoder: exit code $code"
  grep -q "decoder is missing: korva-decode is missing from $WORK/prefix/lib/korvalumetrika" "$WORK/stderr" ||
    fail "count $image without the decoder said: $(cat "$WORK/stderr")"
  ! grep -q "damaged" "$WORK/stderr" || fail "a missing decoder was taken for a damaged file: $(cat "$WORK/stderr")"
done
echo "PASS"

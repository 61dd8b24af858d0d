# Memory that runs out is a clear error, never an abort: N of an image too large for the memory
# there is ends the window program with run-time error 203 (the old program's heap overflow) and
# writes nothing; dat and plot, which read a result file in blocks, either do their work or say
# that memory ran out, with exit code 1, under any limit of the address space.
source "$(dirname "$0")/lib.sh"

if built_with_address_sanitizer; then
  skip "AddressSanitizer reserves more address space than the limits here leave"
fi

# A FITS image of 11585 x 11585 32-bit reals, the largest the import takes, kept sparse on the
# disk: its pixels alone need 537 MB, more than the 500 MB the run may map.
dir=$(new_directory)
for card in "SIMPLE  =                    T" "BITPIX  =                  -32" "NAXIS   =                    2" \
  "NAXIS1  =                11585" "NAXIS2  =                11585" "END"; do
  printf '%-80s' "$card"
done >"$dir/big.fits"
printf '%2400s' '' >>"$dir/big.fits"
truncate -s $((2880 + (11585 * 11585 * 4 + 2879) / 2880 * 2880)) "$dir/big.fits"
run_program "$dir" '{Enter}big.fits{Enter}' prlimit --as=500000000
expect_runtime_error 203 "big.fits: not enough memory to import the image"
expect_names "$dir" big.fits

# The same when libvips runs out of memory in the decoder's process, which inherits the limit: a
# 11585 x 11585 TIFF of 32-bit reals, zeros in deflated strips.
dir=$(new_directory)
vips black "$WORK/black.tif" 11585 11585 && vips cast "$WORK/black.tif" "$dir/big.tif[compression=deflate]" float
rm "$WORK/black.tif"
run_program "$dir" '{Enter}big.tif{Enter}' prlimit --as=400000000
expect_runtime_error 203 "big.tif: not enough memory to import the image"
expect_names "$dir" big.tif

# A result file of 3 MB: the pairs of one measurement over five rasters, again and again.
dir=$(new_directory)
pcx_file "$dir/SUN.PCX" 20 20
(cd "$dir" && "$KORVA_BINARY" count SUN --rasters 1..16 --append >/dev/null) || fail "count could not write SUN.DAT"
for _ in $(seq 15); do
  cat "$dir/SUN.DAT" "$dir/SUN.DAT" >"$WORK/twice" && mv "$WORK/twice" "$dir/SUN.DAT"
done
records=$(($(stat -c %s "$dir/SUN.DAT") / 12))
rm "$dir/SUN.PCX"

# The smallest limit (in MB) under which the program starts at all: below it the system's loader
# cannot map the libraries, before any of the program's own code runs.
lowest=""
for megabytes in $(seq 40 4 600); do
  if prlimit --as=$((megabytes * 1000000)) "$KORVA_BINARY" dat --help >/dev/null 2>&1; then
    lowest=$megabytes
    break
  fi
done
[ -n "$lowest" ] || skip "the program does not start under any limit up to 600 MB here"

# From 8 MB below that limit to 40 MB above it, MB by MB: each run lists every record or draws
# the picture, or says that memory ran out; never an abort, never a damaged picture.
for megabytes in $(seq $((lowest - 8)) $((lowest + 40))); do
  limit=$((megabytes * 1000000))
  code=0
  (cd "$dir" && exec prlimit --as=$limit "$KORVA_BINARY" dat SUN.DAT --format csv) >"$WORK/out" 2>"$WORK/stderr" || code=$?
  case $code in
    0) [ "$(wc -l <"$WORK/out")" -eq $((records + 1)) ] || fail "dat under $megabytes MB listed $(wc -l <"$WORK/out") lines" ;;
    1) grep -qx "korvalumetrika dat: not enough memory to list the file" "$WORK/stderr" ||
      fail "dat under $megabytes MB: $(cat "$WORK/stderr")" ;;
    127) grep -q "error while loading shared libraries" "$WORK/stderr" || fail "dat under $megabytes MB: $(cat "$WORK/stderr")" ;;
    *) fail "dat under $megabytes MB ended with $code: $(cat "$WORK/stderr")" ;;
  esac
  code=0
  (cd "$dir" && exec prlimit --as=$limit "$KORVA_BINARY" plot SUN.DAT -o graph.png) >/dev/null 2>"$WORK/stderr" || code=$?
  case $code in
    0) [ -s "$dir/graph.png" ] || fail "plot under $megabytes MB wrote no picture" ;;
    1) grep -qx "korvalumetrika plot: not enough memory to draw the file" "$WORK/stderr" ||
      fail "plot under $megabytes MB: $(cat "$WORK/stderr")" ;;
    127) grep -q "error while loading shared libraries" "$WORK/stderr" || fail "plot under $megabytes MB: $(cat "$WORK/stderr")" ;;
    *) fail "plot under $megabytes MB ended with $code: $(cat "$WORK/stderr")" ;;
  esac
  rm -f "$dir/graph.png"
  expect_names "$dir" SUN.DAT
done
echo "PASS"

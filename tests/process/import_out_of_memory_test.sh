# An import that runs out of memory says so and ends with exit code 1, writing nothing: the
# import command, and the window program started with the image (which imports it before its
# window opens). The image is an 11585 x 11585 FITS of 64-bit reals, a sparse file of zeros,
# read under a limit of 1 GB of address space.
source "$(dirname "$0")/lib.sh"

# AddressSanitizer reserves far more address space than the limit allows, and reports a failed
# allocation itself.
! built_with_address_sanitizer || skip "a sanitizer build"

cd "$WORK"
/usr/bin/python3 - <<'PY'
cards = ["SIMPLE  =                    T", "BITPIX  =                  -64", "NAXIS   =                    2",
         "NAXIS1  =                11585", "NAXIS2  =                11585", "END"]
data = 11585 * 11585 * 8
with open("big.fits", "wb") as f:
    f.write("".join(c.ljust(80) for c in cards).ljust(2880).encode())
    f.truncate(2880 + (data + 2879) // 2880 * 2880)
PY
mkdir run && printf '%s' '{Enter}' >keys.txt && mv big.fits run/ && cd run

# Runs the program with the arguments after $1 under the limit; it must end with exit code 1,
# standard error must be exactly $1, and nothing may be written.
expect_out_of_memory() {
  local said=$1
  shift
  local status=0
  (ulimit -v 1000000 && exec "$KORVA_BINARY" "$@") >out.txt 2>err.txt || status=$?
  [ "$status" -eq 1 ] || fail "$*: exit code $status, expected 1; standard error: $(cat err.txt)"
  [ "$(cat err.txt)" = "$said" ] || fail "$*: standard error was: $(cat err.txt)"
  [ ! -s out.txt ] || fail "$*: standard output was: $(cat out.txt)"
  [ "$(ls)" = "$(printf 'big.fits\nerr.txt\nout.txt')" ] || fail "$* left: $(ls)"
}

expect_out_of_memory "korvalumetrika import: big.fits: not enough memory to import it" import big.fits
expect_out_of_memory "korvalumetrika: big.fits: not enough memory to import it" \
  --headless --keys "$WORK/keys.txt" --screenshot "$WORK/shot.png" big.fits
[ ! -e "$WORK/shot.png" ] || fail "the program started with the image it could not import"

# The same for a picture that libvips decodes in the decoder's process, which inherits the limit:
# an 11585 x 11585 TIFF of 32-bit reals, zeros, a small file of deflated strips (its samples alone
# need 537 MB).
rm big.fits
vips black "$WORK/big.tif[compression=deflate]" 11585 11585 && vips cast "$WORK/big.tif" "big.tif[compression=deflate]" float
rm "$WORK/big.tif"
ulimit_bytes=400000
expect_tiff_out_of_memory() {
  local said=$1
  shift
  local status=0
  (ulimit -v $ulimit_bytes && exec "$KORVA_BINARY" "$@") >out.txt 2>err.txt || status=$?
  [ "$status" -eq 1 ] || fail "$*: exit code $status, expected 1; standard error: $(cat err.txt)"
  [ "$(cat err.txt)" = "$said" ] || fail "$*: standard error was: $(cat err.txt)"
  [ "$(ls)" = "$(printf 'big.tif\nerr.txt\nout.txt')" ] || fail "$* left: $(ls)"
}
for ulimit_bytes in 150000 400000; do
  expect_tiff_out_of_memory "korvalumetrika import: big.tif: not enough memory to import it" import big.tif
  expect_tiff_out_of_memory "korvalumetrika: big.tif: not enough memory to import it" --headless --keys "$WORK/keys.txt" big.tif
  expect_tiff_out_of_memory "korvalumetrika count: big.tif: not enough memory to count it so" count big.tif
done
echo PASS

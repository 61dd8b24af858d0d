# Writes that do not fit under the file size limit end the program with run-time error 101, and
# leave no damaged file: an image file that is being replaced keeps its old bytes, a converted
# image is not left half written, no temporary file stays behind, and the result file is cut
# back to what it held before the measurement, so that it never holds half a pair. The
# command line's appends and imports keep the same promises.
source "$(dirname "$0")/lib.sh"

# T over an existing test image.
dir=$(new_directory)
random_file "$dir/vlastny.VLS" "$VLS_BYTES"
cp "$dir/vlastny.VLS" "$WORK/old.VLS"
run_program "$dir" '{Enter}{Enter}T' prlimit --fsize=100000
expect_runtime_error 101 "vlastny.VLS: File too large"
expect_names "$dir" vlastny.VLS
expect_same_bytes "$WORK/old.VLS" "$dir/vlastny.VLS"

# The conversion of a PCX file, which writes SUN.VLS.
dir=$(new_directory)
pcx_file "$dir/SUN.PCX" 20 20
cp "$dir/SUN.PCX" "$WORK/old.PCX"
run_program "$dir" '{Enter}sun{Enter}' prlimit --fsize=100000
expect_runtime_error 101 "SUN.VLS: File too large"
expect_names "$dir" SUN.PCX
expect_same_bytes "$WORK/old.PCX" "$dir/SUN.PCX"

# V with 42 measurements in SUN.DAT, and a limit that cuts the pair short: 4 bytes above the
# file (the first record cannot be written whole) or 20 bytes above it (the first record fits,
# the second does not). The file comes back to its 84 records, and without the limit the next V
# finds them and writes its pair after them.
result_file "$WORK/records" 42
for limit in 1012 1028; do
  dir=$(new_directory)
  reference=$(new_directory)
  random_file "$dir/SUN.VLS" "$VLS_BYTES"
  cp "$dir/SUN.VLS" "$reference/SUN.VLS"
  cp "$WORK/records" "$dir/SUN.DAT"
  run_program "$dir" '{Enter}sun{Enter}V' prlimit --fsize=$limit
  expect_runtime_error 101 "SUN.DAT: File too large"
  expect_same_bytes "$WORK/records" "$dir/SUN.DAT"
  expect_next_measurement_appends "$dir" "$reference" "$WORK/records"
done

# The command line under the same limits: count --append cuts the result file back as V does,
# and import keeps the old image, each ending with its error code instead of being killed. The
# count's four pairs go in whole or not at all: a limit with room for some of them leaves none.
for limit in 1012 1028 $((1008 + 24 * 2)) $((1008 + 24 * 3 + 12)); do
  dir=$(new_directory)
  random_file "$dir/SUN.VLS" "$VLS_BYTES"
  cp "$WORK/records" "$dir/SUN.DAT"
  code=0
  (cd "$dir" && exec prlimit --fsize=$limit "$KORVA_BINARY" count SUN --rasters 32,16,8,4,2 --append) >/dev/null 2>"$WORK/stderr" || code=$?
  [ "$code" -eq 1 ] || fail "count --append under a limit of $limit ended with $code: $(cat "$WORK/stderr")"
  grep -q "SUN.DAT: File too large" "$WORK/stderr" || fail "count did not name the failed append: $(cat "$WORK/stderr")"
  expect_same_bytes "$WORK/records" "$dir/SUN.DAT"
done
dir=$(new_directory)
random_file "$dir/SUN.VLS" "$VLS_BYTES"
cp "$dir/SUN.VLS" "$WORK/old.VLS"
pcx_file "$WORK/sun.pcx" 20 20
code=0
(cd "$dir" && exec prlimit --fsize=100000 "$KORVA_BINARY" import "$WORK/sun.pcx" --force) >/dev/null 2>"$WORK/stderr" || code=$?
[ "$code" -eq 1 ] || fail "import under a limit ended with $code: $(cat "$WORK/stderr")"
grep -q "SUN.VLS: File too large" "$WORK/stderr" || fail "import did not name the failed save: $(cat "$WORK/stderr")"
expect_names "$dir" SUN.VLS
expect_same_bytes "$WORK/old.VLS" "$dir/SUN.VLS"
echo "PASS"

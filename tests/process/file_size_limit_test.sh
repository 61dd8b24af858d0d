# Writes that do not fit under the file size limit end the program with run-time error 101, and
# leave no damaged file: an image file that is being replaced keeps its old bytes, a converted
# image is not left half written, no temporary file stays behind, and the result file keeps
# every whole record (a part record at its end does not count and is overwritten next time).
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

# V with 85 records in SUN.DAT, 4 bytes below the limit: the first new record is cut short.
dir=$(new_directory)
reference=$(new_directory)
random_file "$dir/SUN.VLS" "$VLS_BYTES"
cp "$dir/SUN.VLS" "$reference/SUN.VLS"
random_file "$WORK/records" 1020
cp "$WORK/records" "$dir/SUN.DAT"
run_program "$dir" '{Enter}sun{Enter}V' prlimit --fsize=1024
expect_runtime_error 101 "SUN.DAT: File too large"
[ "$(stat -c %s "$dir/SUN.DAT")" -eq 1024 ] || fail "SUN.DAT is $(stat -c %s "$dir/SUN.DAT") bytes"
cmp -s -n 1020 "$WORK/records" "$dir/SUN.DAT" || fail "the old records of SUN.DAT changed"

# Without the limit the next V finds 85 whole records and writes its two after them.
expect_next_measurement_appends "$dir" "$reference" "$WORK/records"
echo "PASS"

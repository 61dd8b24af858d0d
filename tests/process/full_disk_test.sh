# On a file system that is full (a small tmpfs), writes end the program with run-time error 101
# and leave no damaged file: an image file that is being replaced keeps its old bytes, a
# converted image is not left half written, no temporary file stays behind, and the result
# file is cut back to what it held before the measurement. Skipped where no file system can be
# mounted.
if [ -z "${KORVA_PRIVATE_MOUNTS:-}" ]; then
  # A mount namespace of its own, so that the tmpfs goes with the test however it ends.
  unshare --mount true 2>/dev/null || { echo "SKIP: no mount namespace of our own here"; exit 77; }
  KORVA_PRIVATE_MOUNTS=1 exec unshare --mount bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"

disk="$WORK/disk"
mkdir "$disk"
# 100 pages: one image file takes 64 of them.
mount -t tmpfs -o size=400k tmpfs "$disk" 2>/dev/null || skip "a tmpfs cannot be mounted here"
MOUNTED=$disk

fill_up() { dd if=/dev/zero of="$1/filler" bs=4096 2>/dev/null || true; }

# T over an existing test image: the new one does not fit beside the old one.
dir=$(new_directory "$disk")
random_file "$dir/vlastny.VLS" "$VLS_BYTES"
cp "$dir/vlastny.VLS" "$WORK/old.VLS"
run_program "$dir" '{Enter}{Enter}T'
expect_runtime_error 101 "vlastny.VLS: No space left on device"
expect_names "$dir" vlastny.VLS
expect_same_bytes "$WORK/old.VLS" "$dir/vlastny.VLS"
rm -r "$dir"

# The conversion of a PCX file on a full disk.
dir=$(new_directory "$disk")
pcx_file "$dir/SUN.PCX" 20 20
cp "$dir/SUN.PCX" "$WORK/old.PCX"
fill_up "$dir"
run_program "$dir" '{Enter}sun{Enter}'
expect_runtime_error 101 "SUN.VLS: No space left on device"
expect_names "$dir" SUN.PCX filler
expect_same_bytes "$WORK/old.PCX" "$dir/SUN.PCX"
rm -r "$dir"

# V on a full disk, with the result file 8 bytes short of a whole page (1365 measurements: the
# first record of the pair cannot be written whole) or 16 bytes short (170 measurements: the
# first record fits, the second does not). The file comes back to what it held, and with room
# again the next V finds those records and writes its pair after them.
for size in 32760 4080; do
  dir=$(new_directory "$disk")
  reference=$(new_directory)
  random_file "$dir/SUN.VLS" "$VLS_BYTES"
  cp "$dir/SUN.VLS" "$reference/SUN.VLS"
  result_file "$WORK/records" $((size / 24))
  cp "$WORK/records" "$dir/SUN.DAT"
  fill_up "$dir"
  run_program "$dir" '{Enter}sun{Enter}V'
  expect_runtime_error 101 "SUN.DAT: No space left on device"
  expect_same_bytes "$WORK/records" "$dir/SUN.DAT"
  rm "$dir/filler"
  expect_next_measurement_appends "$dir" "$reference" "$WORK/records"
  rm -r "$dir"
done

# plot on a full disk: the old picture stays byte for byte, and no temporary file.
dir=$(new_directory "$disk")
random_file "$dir/SUN.VLS" "$VLS_BYTES"
(cd "$dir" && "$KORVA_BINARY" count SUN --rasters 8,4 --append >/dev/null) || fail "count could not write SUN.DAT"
rm "$dir/SUN.VLS"
random_file "$dir/g.png" 3000
cp "$dir/g.png" "$WORK/old.png"
fill_up "$dir"
code=0
(cd "$dir" && exec "$KORVA_BINARY" plot SUN.DAT -o g.png) >/dev/null 2>"$WORK/stderr" || code=$?
[ "$code" -eq 1 ] || fail "plot on a full disk ended with $code: $(cat "$WORK/stderr")"
grep -qxF "korvalumetrika plot: g.png: No space left on device" "$WORK/stderr" || fail "plot said: $(cat "$WORK/stderr")"
expect_same_bytes "$WORK/old.png" "$dir/g.png"
expect_names "$dir" SUN.DAT filler g.png
echo "PASS"

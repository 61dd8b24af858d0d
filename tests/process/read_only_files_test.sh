# Files and directories that the user may not write: a read-only result file, a directory in
# which the program may create nothing. Each ends the program with run-time error 13, the
# system's "Permission denied", and changes no file. Root may write anything, so under root the
# program runs as the user nobody; where that is impossible the test is skipped.
source "$(dirname "$0")/lib.sh"

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || skip "running as root, and setpriv is missing to run as another user"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  # The other user must reach the binary, the key script and the directories.
  mkdir "$WORK/bin"
  cp "$KORVA_BINARY" "$WORK/bin/korvalumetrika"
  KORVA_BINARY="$WORK/bin/korvalumetrika"
  chmod 755 "$WORK"
fi

# A directory the program may read but not write, holding the image SUN.
locked_directory() {
  local dir
  dir=$(new_directory)
  random_file "$dir/SUN.VLS" "$VLS_BYTES"
  chmod 644 "$dir/SUN.VLS"
  echo "$dir"
}
lock() { chmod 555 "$1"; }

dir=$(locked_directory)
random_file "$dir/SUN.DAT" 48
chmod 444 "$dir/SUN.DAT"
cp "$dir/SUN.DAT" "$WORK/old.DAT"
lock "$dir"
"${as_user[@]}" test -w "$dir/SUN.DAT" && skip "the read-only SUN.DAT is writable all the same"

# Selecting SUN: its result file cannot be opened for writing.
run_program "$dir" '{Enter}sun{Enter}' "${as_user[@]}"
expect_runtime_error 13 "SUN.DAT: Permission denied"
expect_same_bytes "$WORK/old.DAT" "$dir/SUN.DAT"
expect_names "$dir" SUN.VLS SUN.DAT

# T: the new test image cannot be created beside the old one.
run_program "$dir" '{Enter}{Enter}T' "${as_user[@]}"
expect_runtime_error 13 "vlastny.VLS: Permission denied"
expect_names "$dir" SUN.VLS SUN.DAT

# Selecting an image that has no result file yet: it cannot be created.
dir=$(locked_directory)
lock "$dir"
run_program "$dir" '{Enter}sun{Enter}' "${as_user[@]}"
expect_runtime_error 13 "SUN.DAT: Permission denied"
expect_names "$dir" SUN.VLS
# T over a read-only test image in a directory the user may write: the image keeps its bytes,
# although the directory would let a new file be renamed over it.
dir=$(new_directory)
chmod 777 "$dir"
random_file "$dir/vlastny.VLS" "$VLS_BYTES"
chmod 444 "$dir/vlastny.VLS"
cp "$dir/vlastny.VLS" "$WORK/old.VLS"
run_program "$dir" '{Enter}{Enter}T' "${as_user[@]}"
expect_runtime_error 13 "vlastny.VLS: Permission denied"
expect_names "$dir" vlastny.VLS
expect_same_bytes "$WORK/old.VLS" "$dir/vlastny.VLS"
echo "PASS"

# When the sync of an appended pair fails, count cuts the result file back and says the records
# could not be appended; when the cut-back fails too, the pair stays in the file, and count says
# so instead: the records are in the file but not known to be on the disk. Exit code 1 either
# way. The failures are injected with strace.
source "$(dirname "$0")/lib.sh"

command -v strace >/dev/null || skip "strace is missing to make the sync fail"
# The leak checker of a sanitized build cannot work in a process that strace traces.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

result_file "$WORK/records" 10
pcx_file "$WORK/SUN.PCX" 20 20

# $1: strace's injections; $2: the line count must write; $3: how many bytes SUN.DAT then holds.
expect_append_report() {
  local injections=$1 expected=$2 size=$3
  local dir code=0
  dir=$(new_directory)
  cp "$WORK/SUN.PCX" "$WORK/records" "$dir/" && mv "$dir/records" "$dir/SUN.DAT"
  # shellcheck disable=SC2086
  (cd "$dir" && exec strace -f -qq -o /dev/null $injections "$KORVA_BINARY" count SUN --rasters 8,4 --append) \
    >/dev/null 2>"$WORK/stderr" || code=$?
  [ "$code" -eq 1 ] || fail "count ended with $code under $injections: $(cat "$WORK/stderr")"
  [ "$(cat "$WORK/stderr")" = "korvalumetrika count: SUN: $expected" ] ||
    fail "count under $injections said: $(cat "$WORK/stderr")"
  [ "$(stat -c %s "$dir/SUN.DAT")" -eq "$size" ] || fail "SUN.DAT holds $(stat -c %s "$dir/SUN.DAT") bytes under $injections"
  cmp -s -n 240 "$WORK/records" "$dir/SUN.DAT" || fail "the old records of SUN.DAT changed under $injections"
}

# The sync fails once; the cut-back works: nothing was appended, and count says so.
expect_append_report "-e inject=fdatasync:error=EIO:when=1" \
  "the records could not be appended: ./SUN.DAT: Input/output error" 240
# Every sync and the cut-back fail: the pair stays in the file.
expect_append_report "-e inject=fdatasync:error=EIO -e inject=ftruncate:error=EIO" \
  "the records are in the file but not known to be on the disk: ./SUN.DAT: Input/output error (in the sync); they could not be removed" 264
echo "PASS"

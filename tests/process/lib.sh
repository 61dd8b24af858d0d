# Helpers for tests that run the real program as a process, headless, in directories of their
# own: killed, limited in what it may write, or run as another user. Source it; the caller's $1
# is the program binary. A test that cannot run here ends with code 77, which CTest counts as
# skipped.
set -euo pipefail

KORVA_BINARY=$(realpath "$1")
WORK=$(mktemp -d)
PROGRAM_PID=""
MOUNTED=""

cleanup() {
  [ -n "$PROGRAM_PID" ] && kill -KILL "$PROGRAM_PID" 2>/dev/null || true
  [ -n "$MOUNTED" ] && umount "$MOUNTED" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

skip() {
  echo "SKIP: $*"
  exit 77
}

# Makes and answers a fresh empty directory for one run of the program, in $1 if given.
new_directory() {
  mktemp -d "${1:-$WORK}/run.XXXXXX"
}

# Runs the program headless in directory $1 on the key script $2. Further words are a command
# that the program is started through (prlimit ..., setpriv ...). Leaves the exit code in
# RUN_CODE and what the program wrote to standard error in $WORK/stderr. The key script lives
# outside the directory, so that the program sees only the files the test put there.
run_program() {
  local dir=$1 keys=$2
  shift 2
  printf '%s' "$keys" >"$WORK/keys"
  RUN_CODE=0
  (cd "$dir" && exec "$@" "$KORVA_BINARY" --headless --keys "$WORK/keys") >/dev/null 2>"$WORK/stderr" || RUN_CODE=$?
}

# Checks that the last run ended with the run-time error report of number $1, whose second line
# is $2, and with that number as its exit code.
expect_runtime_error() {
  local code=$1 detail=$2
  [ "$RUN_CODE" -eq "$code" ] || fail "exit code $RUN_CODE, expected $code; standard error: $(cat "$WORK/stderr")"
  [ "$(cat "$WORK/stderr")" = "Runtime error $code"$'\n'"$detail" ] ||
    fail "standard error was: $(cat "$WORK/stderr"), expected Runtime error $code and $detail"
}

expect_clean_end() {
  [ "$RUN_CODE" -eq 0 ] || fail "exit code $RUN_CODE, expected 0; standard error: $(cat "$WORK/stderr")"
  [ ! -s "$WORK/stderr" ] || fail "standard error was: $(cat "$WORK/stderr")"
}

# Checks that directory $1 holds exactly the names $2... (in byte order, hidden ones included):
# a temporary file left behind shows as a name beginning with '.'.
expect_names() {
  local dir=$1
  shift
  local got expected
  got=$(cd "$dir" && LC_ALL=C ls -A | tr '\n' ' ')
  expected=$(printf '%s\n' "$@" | LC_ALL=C sort | tr '\n' ' ')
  [ "$got" = "$expected" ] || fail "$dir holds: $got; expected: $expected"
}

expect_same_bytes() {
  cmp -s "$1" "$2" || fail "$2 differs from $1"
}

# Writes $2 random bytes to the file $1.
random_file() {
  head -c "$2" /dev/urandom >"$1"
}

# Writes to the file $1 a result file of $2 measurements, each a pair of records of a whole
# raster and a whole count as the program writes them (their Real6 logarithms), all different.
result_file() {
  python3 - "$1" "$2" <<'PYTHON'
import math, sys
def real6(value):
    if value == 0:
        return bytes(6)
    m, e = math.frexp(value)
    mantissa = round(math.ldexp(m, 40))
    if mantissa == 1 << 40:
        mantissa, e = 1 << 39, e + 1
    fraction = mantissa & ((1 << 39) - 1)
    return bytes([e - 1 + 129]) + fraction.to_bytes(5, "little")
with open(sys.argv[1], "wb") as out:
    for k in range(int(sys.argv[2])):
        for raster, count in ((16, 10 + k), (4, 100 + 3 * k)):
            out.write(real6(math.log(raster)) + real6(math.log(count)))
PYTHON
}

# The two bytes of a 16-bit number, low byte first.
le16() {
  printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8)))"
}

# Writes a PCX file $1 of $2 x $3 pixels, one plane of 8 bits, every pixel the literal byte '@'.
pcx_file() {
  local file=$1 width=$2 height=$3
  {
    printf '\x0a\x05\x01\x08'
    head -c 4 /dev/zero
    le16 $((width - 1))
    le16 $((height - 1))
    head -c 53 /dev/zero
    printf '\x01'
    le16 "$width"
    head -c 60 /dev/zero
    for ((row = 0; row < height; ++row)); do head -c "$width" /dev/zero | tr '\0' '@'; done
  } >"$file"
}

# One image file of the program: 261120 bytes.
readonly VLS_BYTES=261120

# Measures SUN once in the directory $1, whose SUN.DAT holds the records of the file $3 and
# perhaps a cut-short record after them, and once in the fresh directory $2: the result file of
# $1 must then be the records of $3 followed by exactly the two records the fresh run wrote.
expect_next_measurement_appends() {
  local dir=$1 reference=$2 records=$3
  run_program "$reference" '{Enter}sun{Enter}V'
  expect_clean_end
  run_program "$dir" '{Enter}sun{Enter}V'
  expect_clean_end
  cat "$records" "$reference/SUN.DAT" >"$WORK/expected.DAT"
  expect_same_bytes "$WORK/expected.DAT" "$dir/SUN.DAT"
  expect_names "$dir" SUN.VLS SUN.DAT
}

# Whether the save of the file $2 in directory $1 has begun in the process $3 or a child of it:
# it holds a file without a name there (which /proc shows as "DIR/#INODE (deleted)"), or, where
# the file system makes none, the hidden temporary file ".$2.korva-XXXXXX" is there.
save_began() {
  local dir=$1 name=$2 pid link
  compgen -G "$dir/.$name.*" >/dev/null && return 0
  for pid in "$3" $(pgrep -P "$3" || true); do
    for link in /proc/"$pid"/fd/*; do
      [[ "$(readlink "$link" 2>/dev/null)" == "$dir/#"*" (deleted)" ]] && return 0
    done
  done
  return 1
}

# Whether the program under test is built with AddressSanitizer: g++ links its runtime as a shared
# library, clang into the program itself, and both leave its start symbol in the binary.
built_with_address_sanitizer() { grep -a -q __asan_init "$KORVA_BINARY"; }

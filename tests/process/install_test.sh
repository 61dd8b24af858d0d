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
echo "PASS"

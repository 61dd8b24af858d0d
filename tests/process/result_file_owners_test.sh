# Result files take only measurements, and a window takes back only its own: count --append and
# V refuse a NAME.DAT that is not a result file and leave it as it was; a chain of links with
# another user's link in it is never written through; and with six count --append writers beside
# a window that measures twice and takes back once, over and over, every pair that a count
# reported written is in the file at the end.
source "$(dirname "$0")/lib.sh"

# count --append and V on a text called SUN.DAT, of 8 bytes and of 100,000: exit 1 with the
# reason, and in the window its message; the file keeps every byte.
text=$(new_directory)
printf 'precious' >"$text/short.txt"
head -c 100000 < <(yes 'The observations of the night, by hand.') >"$text/long.txt"
for kept in short.txt long.txt; do
  dir=$(new_directory)
  random_file "$dir/SUN.VLS" "$VLS_BYTES"
  cp "$text/$kept" "$dir/SUN.DAT"
  code=0
  (cd "$dir" && exec "$KORVA_BINARY" count SUN --append) >/dev/null 2>"$WORK/stderr" || code=$?
  [ "$code" -eq 1 ] || fail "count --append into $kept ended with $code: $(cat "$WORK/stderr")"
  grep -q "SUN.DAT: not a result file of (ln R, ln N) pairs, left as it was" "$WORK/stderr" ||
    fail "count did not say why: $(cat "$WORK/stderr")"
  expect_same_bytes "$text/$kept" "$dir/SUN.DAT"
  run_program "$dir" '{Enter}sun{Enter}VVLqQ'
  expect_clean_end
  expect_same_bytes "$text/$kept" "$dir/SUN.DAT"
  expect_names "$dir" SUN.VLS SUN.DAT
done

# BIG.DAT -> hop -> victim: BIG.DAT is the user's, hop another user's, victim root's.
if [ "$(id -u)" -eq 0 ]; then
  dir=$(new_directory)
  random_file "$dir/BIG.VLS" "$VLS_BYTES"
  result_file "$dir/victim" 3
  cp "$dir/victim" "$WORK/victim"
  ln -s victim "$dir/hop"
  chown -h nobody "$dir/hop"
  ln -s hop "$dir/BIG.DAT"
  code=0
  (cd "$dir" && exec "$KORVA_BINARY" count BIG --append) >/dev/null 2>"$WORK/stderr" || code=$?
  [ "$code" -eq 1 ] || fail "count --append through another user's link ended with $code"
  grep -q "BIG.DAT: symbolic link of another user, not followed" "$WORK/stderr" || fail "count said: $(cat "$WORK/stderr")"
  expect_same_bytes "$WORK/victim" "$dir/victim"
  run_program "$dir" '{Enter}big{Enter}V'
  expect_runtime_error 13 "BIG.DAT: symbolic link of another user, not followed"
  expect_same_bytes "$WORK/victim" "$dir/victim"
fi

# Six writers and a window on one SUN.DAT.
readonly WRITERS=6 APPENDS=40 LOOPS=300
shared=$(new_directory)
random_file "$shared/SUN.VLS" "$VLS_BYTES"
writer_rasters=(32,16 32,8 32,4 16,8 16,4 16,2)
# The 24 bytes of each writer's pair, from a count of its own, and of the window's V.
pair_of_count() {
  local dir
  dir=$(new_directory)
  cp "$shared/SUN.VLS" "$dir/"
  (cd "$dir" && exec "$KORVA_BINARY" count SUN --rasters "$1" --append) >/dev/null || fail "count --rasters $1 failed"
  od -An -v -tx1 -w24 "$dir/SUN.DAT" | tr -d " "
}
for k in $(seq 0 $((WRITERS - 1))); do pairs[k]=$(pair_of_count "${writer_rasters[k]}"); done
dir=$(new_directory)
cp "$shared/SUN.VLS" "$dir/"
run_program "$dir" '{Enter}sun{Enter}V'
window_pair=$(od -An -v -tx1 -w24 "$dir/SUN.DAT" | tr -d " ")

loop=$(printf 'VVUA%.0s' $(seq "$LOOPS"))
printf '%s' "{Enter}sun{Enter}$loop" >"$WORK/window.keys"
(cd "$shared" && exec "$KORVA_BINARY" --headless --keys "$WORK/window.keys") >/dev/null 2>"$WORK/window.err" &
window=$!
for k in $(seq 0 $((WRITERS - 1))); do
  (
    written=0
    for _ in $(seq "$APPENDS"); do
      if (cd "$shared" && exec "$KORVA_BINARY" count SUN --rasters "${writer_rasters[k]}" --append) >/dev/null 2>&1; then
        written=$((written + 1))
      fi
    done
    echo "$written" >"$WORK/written.$k"
  ) &
  writers[k]=$!
done
window_code=0
wait "$window" || window_code=$?
for k in $(seq 0 $((WRITERS - 1))); do wait "${writers[k]}"; done
[ "$window_code" -eq 0 ] || fail "the window ended with $window_code: $(cat "$WORK/window.err")"

size=$(stat -c %s "$shared/SUN.DAT")
[ $((size % 24)) -eq 0 ] || fail "SUN.DAT of $size bytes holds no whole number of pairs"
od -An -v -tx1 -w24 "$shared/SUN.DAT" | tr -d " " >"$WORK/pairs"
total=0
for k in $(seq 0 $((WRITERS - 1))); do
  written=$(cat "$WORK/written.$k")
  [ "$written" -eq "$APPENDS" ] || fail "writer $k appended $written times of $APPENDS"
  found=$(grep -cx "${pairs[k]}" "$WORK/pairs" || true)
  [ "$found" -eq "$written" ] || fail "writer $k reported $written pairs written; the file holds $found of them"
  total=$((total + found))
done
own=$(grep -cx "$window_pair" "$WORK/pairs" || true)
# Each loop appends two pairs and takes back at most one, the window's own.
[ "$own" -ge "$LOOPS" ] && [ "$own" -le $((2 * LOOPS)) ] || fail "the window's pairs: $own after $LOOPS loops"
[ $((total + own)) -eq $((size / 24)) ] || fail "SUN.DAT holds pairs of nobody's"
echo "window's pairs left: $own of $((2 * LOOPS)), taken back: $((2 * LOOPS - own))"
echo "PASS"

# Two programs measure the same image at the same time, many times each, with rasters of their
# own: every measurement of both is in the result file as a whole pair, the two records of each
# pair side by side, and both programs end cleanly.
source "$(dirname "$0")/lib.sh"

readonly MEASUREMENTS=300
vs=$(printf 'V%.0s' $(seq "$MEASUREMENTS"))
readonly FIRST='{Enter}sun{Enter}'
readonly SECOND='{Enter}sun{Enter}R16{Enter}2{Enter}'

shared=$(new_directory)
random_file "$shared/SUN.VLS" "$VLS_BYTES"

# The 24 bytes of one measurement of each program, from a run of one V alone.
pair_of() {
  local dir
  dir=$(new_directory)
  cp "$shared/SUN.VLS" "$dir/"
  run_program "$dir" "$1V"
  expect_clean_end
  [ "$(stat -c %s "$dir/SUN.DAT")" -eq 24 ] || fail "one V did not write one pair"
  od -An -v -tx1 -w24 "$dir/SUN.DAT" | tr -d " "
}
first_pair=$(pair_of "$FIRST")
second_pair=$(pair_of "$SECOND")
[ "$first_pair" != "$second_pair" ] || fail "the two programs' pairs cannot be told apart"

printf '%s' "$FIRST$vs" >"$WORK/first.keys"
printf '%s' "$SECOND$vs" >"$WORK/second.keys"
(cd "$shared" && exec "$KORVA_BINARY" --headless --keys "$WORK/first.keys") >/dev/null 2>"$WORK/first.err" &
first=$!
(cd "$shared" && exec "$KORVA_BINARY" --headless --keys "$WORK/second.keys") >/dev/null 2>"$WORK/second.err" &
second=$!
first_code=0
second_code=0
wait "$first" || first_code=$?
wait "$second" || second_code=$?
[ "$first_code" -eq 0 ] || fail "the first program ended with $first_code: $(cat "$WORK/first.err")"
[ "$second_code" -eq 0 ] || fail "the second program ended with $second_code: $(cat "$WORK/second.err")"
[ ! -s "$WORK/first.err" ] && [ ! -s "$WORK/second.err" ] || fail "a program reported an error"

size=$(stat -c %s "$shared/SUN.DAT")
[ "$size" -eq $((2 * MEASUREMENTS * 24)) ] || fail "SUN.DAT is $size bytes, not $((2 * MEASUREMENTS)) pairs"
# Read at the pairs' own boundaries, every piece of 24 bytes must be a whole pair of one program.
od -An -v -tx1 -w24 "$shared/SUN.DAT" | tr -d " " >"$WORK/pairs"
firsts=$(grep -cx "$first_pair" "$WORK/pairs" || true)
seconds=$(grep -cx "$second_pair" "$WORK/pairs" || true)
[ "$firsts" -eq "$MEASUREMENTS" ] || fail "$firsts whole pairs of the first program, expected $MEASUREMENTS"
[ "$seconds" -eq "$MEASUREMENTS" ] || fail "$seconds whole pairs of the second program, expected $MEASUREMENTS"
expect_names "$shared" SUN.VLS SUN.DAT
uniq -c "$WORK/pairs" | wc -l | xargs echo "runs of one program's pairs:"
echo "PASS"

#!/usr/bin/env bash
# count's progress bar: on a terminal (a pseudo-terminal made by script(1)) a run of more than a
# second shows it on standard error; when standard error is a file nothing but the results and
# errors appear anywhere.
source "$(dirname "$0")/lib.sh"
command -v script >/dev/null || skip "script(1) is not installed"

dir=$(new_directory)
{ printf 'P5\n1024 1024\n255\n'; head -c $((1024 * 1024)) /dev/urandom; } >"$dir/noise.pgm"
options=(--window 0,40 --origins all --rasters 1..128 --jobs 1 --format csv --no-header)

# Enough copies of the image for a run of more than four seconds, so that the run on the terminal
# still lasts the second after which the bar shows when the machine is less busy than it was.
copies=4
while :; do
  images=()
  for ((k = 0; k < copies; k++)); do images+=(noise.pgm); done
  start=$(date +%s%N)
  (cd "$dir" && "$KORVA_BINARY" count "${images[@]}" "${options[@]}") >"$WORK/out" 2>"$WORK/err" ||
    fail "count failed: $(cat "$WORK/err")"
  elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
  [ ! -s "$WORK/err" ] || fail "standard error that is no terminal got: $(cat "$WORK/err")"
  [ "$(wc -l <"$WORK/out")" -eq $((copies * 8)) ] || fail "expected 8 rows an image, got $(wc -l <"$WORK/out")"
  [ "$elapsed" -ge 4000 ] && break
  copies=$((copies * 2))
  [ "$copies" -le 4096 ] || skip "runs stay too short to show the bar"
done

command_line=$(printf '%q ' "$KORVA_BINARY" count "${images[@]}" "${options[@]}")
(cd "$dir" && script -qec "$command_line 2>&1 >/dev/null" /dev/null) >"$WORK/terminal" </dev/null ||
  fail "count on a terminal failed: $(cat "$WORK/terminal")"
grep -q "images  " "$WORK/terminal" || fail "no progress bar on the terminal: $(cat -v "$WORK/terminal")"
grep -q "/$copies images" "$WORK/terminal" || fail "the bar does not count the images: $(cat -v "$WORK/terminal")"
tail -c 200 "$WORK/terminal" | grep -q $'\e\[K' || fail "the bar is not taken off its line at the end: $(cat -v "$WORK/terminal")"
echo "PASS: a bar on the terminal over $copies images (${elapsed} ms), none on a file"

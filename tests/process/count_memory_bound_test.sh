#!/usr/bin/env bash
# count's memory follows from the image, not from the rasters typed: every origin of rasters of
# 32768 and 16384 over a 512 x 510 store (2^30 origins) stays within 300 MB of resident memory,
# and a request beyond a count's limits is refused before its image is counted, naming the
# options. The counts themselves are checked against an enumeration of every origin in
# series_measurement_test.
source "$(dirname "$0")/lib.sh"
[ -x /usr/bin/time ] || skip "GNU time (/usr/bin/time) is not installed"

dir=$(new_directory)
head -c 261120 /dev/urandom >"$dir/NOISE.VLS"

(cd "$dir" && /usr/bin/time -f '%M' -o "$WORK/peak" "$KORVA_BINARY" count NOISE --window 250,255 \
  --origins all --rasters 32768,16384 --jobs 1 --format csv) >"$WORK/csv" 2>"$WORK/err" ||
  fail "count failed: $(cat "$WORK/err")"
tail -n +2 "$WORK/csv" >"$WORK/out"
origins_column=$(head -n 1 "$WORK/csv" | tr , '\n' | grep -nx origins | cut -d: -f1)
peak_kb=$(tail -n 1 "$WORK/peak")
[ "$peak_kb" -lt 300000 ] || fail "count took $peak_kb KB"
[ "$(wc -l <"$WORK/out")" -eq 2 ] || fail "expected a row for each raster: $(cat "$WORK/out")"
cut -d, -f"$origins_column" "$WORK/out" | grep -qx 1073741824 || fail "expected 2^30 origins: $(cat "$WORK/out")"

code=0
(cd "$dir" && "$KORVA_BINARY" count NOISE --origins 30000000 --rasters 32768) >"$WORK/out" 2>"$WORK/err" || code=$?
[ "$code" -eq 2 ] || fail "a request beyond the limits ended with $code"
grep -q '^korvalumetrika count: NOISE: --origins 30000000 with --rasters up to 32768 over this region would need' \
  "$WORK/err" || fail "the refusal does not name the options: $(cat "$WORK/err")"
[ ! -s "$WORK/out" ] || fail "a refused image was counted: $(cat "$WORK/out")"
echo "count of 2^30 origins: $peak_kb KB"

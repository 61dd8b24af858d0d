# A whole measurement in the real window: the test image, its selection, V, the listing, the
# graph, and quitting; then the result file holds the two records of the measurement.
source "$(dirname "$0")/lib.sh"

start_xvfb
start_program

select_test_image
expect_colour 350 0 10       # the main screen is still there
[ -f "$WORK/vlastny.VLS" ] || fail "no vlastny.VLS"
[ -f "$WORK/VLASTNY.DAT" ] || fail "no VLASTNY.DAT after selecting vlastny"

until_settled 1 type_text v  # rasters 8 and 4 over the whole image
type_text l                  # the listing of the two records
expect_colour 0 380 15       # the listing's frame (the colour left by the last message)
until_settled 0.5 press Escape
before_view=$(grey_at 170 20)
before_corner=$(grey_at 639 470)
type_text g                  # the graph
expect_colour 170 20 2       # the graph's covered area
expect_colour 171 21 8       # its frame
press Return                 # put back: the screen as it was before the graph
expect_grey_becomes 170 20 "$before_view" "the image view's grey before the graph"
expect_grey_becomes 639 470 "$before_corner" "the grey by the results before the graph"
type_text q
expect_exit 0

# The test image has values 0..254 everywhere, so every box of both grids is occupied:
# 64 x 64 boxes of raster 8 and 128 x 127 boxes of raster 4.
expected=$(python3 - <<'PY'
import math
def real6(v):
    m, e = math.frexp(v)            # v = m * 2**e, 0.5 <= m < 1
    f = round((2 * m - 1) * 2**39)
    exponent = e - 1 + 129
    if f == 2**39:
        f, exponent = 0, exponent + 1
    return bytes([exponent]) + f.to_bytes(5, "little")
records = [(8, 4096), (4, 128 * 127)]
print(b"".join(real6(math.log(r)) + real6(math.log(n)) for r, n in records).hex())
PY
)
actual=$(xxd -p "$WORK/VLASTNY.DAT" | tr -d '\n')
[ "$actual" = "$expected" ] || fail "VLASTNY.DAT holds $actual, expected $expected"
echo "PASS"

# In the real window: H's histogram is driven with the mouse (a click sets the nearer mark) and
# Enter makes it the brightness window; U with the keys takes back the measurement made through
# it, leaving the result file byte for byte as before it. The screens match the headless
# driver's for the same keys, pixel for pixel.
source "$(dirname "$0")/lib.sh"

# Waits up to ten seconds for the result file to hold $1 bytes.
expect_result_bytes() {
  local size=-1
  for _ in $(seq 100); do
    size=$(stat -c %s "$WORK/VLASTNY.DAT" 2>/dev/null || echo -1)
    [ "$size" -eq "$1" ] && return 0
    sleep 0.1
  done
  fail "VLASTNY.DAT holds $size bytes, expected $1"
}

start_xvfb
start_program

select_test_image
type_text v                  # the first measurement, over the whole window 0..255
expect_result_bytes 24
cp "$WORK/VLASTNY.DAT" "$WORK/first.dat"

until_settled 0.5 type_text h   # the histogram over the view; it sees clicks only once drawn
click_at 103 100             # level 100, nearer the low mark: the window 100..255
press Return
headless_screenshot '{Enter}{Enter}tnvlastny{Enter}vh{Click 103,100}{Enter}' "$WORK/after_h.png"
expect_screen_becomes "$WORK/after_h.png"

type_text v                  # the second measurement, through the window chosen on the histogram
expect_result_bytes 48
type_text u                  # take it back
type_text a
expect_result_bytes 24
cmp -s "$WORK/VLASTNY.DAT" "$WORK/first.dat" || fail "VLASTNY.DAT differs from the file before the second V"
headless_screenshot '{Enter}{Enter}tnvlastny{Enter}vh{Click 103,100}{Enter}vua' "$WORK/after_u.png"
expect_screen_becomes "$WORK/after_u.png"

type_text q
expect_exit 0
echo "PASS"

# The X server ends under the running window, once at the title screen and once after a
# measurement: the program ends as a signal asking it to end would end it, with exit code 1 and
# one line on standard error that says so (never Xlib's exit from inside SDL, which aborted the
# program with "terminate called" and exit code 134), and the result file keeps its records.
source "$(dirname "$0")/lib.sh"

# Ends the X server and checks how the program ended.
expect_end_when_the_display_goes() {
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
  expect_exit 1
  local expected="korvalumetrika: the display $DISPLAY went away; the program ends, its finished measurements in their result files"
  [ "$(cat "$WORK/program.out")" = "$expected" ] || fail "the program said: $(cat "$WORK/program.out")"
}

start_xvfb
start_program
expect_end_when_the_display_goes

start_xvfb
start_program
select_test_image
type_text v
for _ in $(seq 100); do
  [ "$(stat -c %s "$WORK/VLASTNY.DAT" 2>/dev/null || echo 0)" -eq 24 ] && break
  sleep 0.1
done
[ "$(stat -c %s "$WORK/VLASTNY.DAT")" -eq 24 ] || fail "V wrote no pair"
cp "$WORK/VLASTNY.DAT" "$WORK/measured.dat"
expect_end_when_the_display_goes
cmp -s "$WORK/measured.dat" "$WORK/VLASTNY.DAT" || fail "the result file changed"
echo "PASS"

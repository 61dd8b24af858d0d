# Helpers for tests that drive the real program in a real window under Xvfb. Source it; the
# caller's $1 is the program binary.
set -euo pipefail

KORVA_BINARY=$(realpath "$1")
WORK=$(mktemp -d)
XVFB_PID=""
PROGRAM_PID=""

cleanup() {
  [ -n "$PROGRAM_PID" ] && kill "$PROGRAM_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts an Xvfb of the size $1 (640x480 if not given) on a free display and exports DISPLAY.
start_xvfb() {
  exec 3<> "$WORK/displayfd"
  Xvfb -displayfd 3 -screen 0 "${1:-640x480}x24" -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$WORK/displayfd" ] && break
    sleep 0.1
  done
  [ -s "$WORK/displayfd" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$WORK/displayfd")"
}

# Starts the program in $WORK, through the command $@ if given, and waits until its window
# exists; WINDOW_ID is then the window's X id.
start_program() {
  (cd "$WORK" && exec "$@" "$KORVA_BINARY") >"$WORK/program.out" 2>&1 &
  PROGRAM_PID=$!
  WINDOW_ID=$(timeout 20 xdotool search --sync --name "Korvalumetrika v2.0" | head -n 1) ||
    fail "the window did not appear: $(cat "$WORK/program.out")"
  sleep 0.5
}

# Types text or presses keys in the window, and gives the program time to draw.
type_text() { xdotool type --delay 30 "$1"; sleep 0.3; }
press() { xdotool key --delay 30 "$@"; sleep 0.3; }

# From the title screen to the main screen with the test image selected: past the title and
# the empty first prompt ("!! Neznamy subor !!" for a second), T makes vlastny.VLS, N selects it.
select_test_image() {
  press Return
  press Return
  sleep 1.2
  type_text t
  type_text n
  type_text vlastny
  press Return
}

# Clicks the left mouse button at pixel (x, y) of the X screen.
click_at() { xdotool mousemove --sync "$1" "$2" click 1; sleep 0.3; }

# Captures the screen to $WORK/screen.png.
capture() {
  xwd -root -silent >"$WORK/screen.xwd"
  convert "$WORK/screen.xwd" "$WORK/screen.png"
}

# The grey level (0..255, red channel) of pixel (x, y) of the last capture.
grey_at() {
  convert "$WORK/screen.png" -format "%[fx:int(255*p{$1,$2}.r+0.5)]" info:
}

# Checks that pixel (x, y) shows colour index k of the grey ramp: 6-bit 4k+3 as 8-bit.
expect_colour() {
  local x=$1 y=$2 k=$3
  local six=$((4 * k + 3))
  local expected=$(((six << 2) | (six >> 4)))
  local got
  got=$(grey_at "$x" "$y")
  [ "$got" -eq "$expected" ] || fail "pixel ($x,$y) is $got, expected colour $k ($expected)"
}

# Runs the program headless in a directory of its own on the key script $1 and writes its
# screen, when the script has run out, to $2.
headless_screenshot() {
  local dir
  dir=$(mktemp -d "$WORK/headless.XXXXXX")
  printf '%s' "$1" >"$dir.keys"
  (cd "$dir" && "$KORVA_BINARY" --headless --keys "$dir.keys" --screenshot "$2") || fail "the headless run failed"
}

# Fails unless the images $1 and $2 are the same, pixel for pixel.
expect_same_images() {
  local different
  different=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
  [ "$different" = "0" ] || fail "$different pixels differ between $(basename "$1") and $(basename "$2")"
}

# Captures the screen until it equals the image $1, for up to $2 seconds (10 if not given), so
# that a check does not hang on how fast a loaded machine draws; fails when it never does.
expect_screen_becomes() {
  local deadline=$((SECONDS + ${2:-10})) different
  while :; do
    capture
    different=$(compare -metric AE "$WORK/screen.png" "$1" null: 2>&1 || true)
    [ "$different" = "0" ] && return 0
    [ "$SECONDS" -ge "$deadline" ] && fail "$different pixels differ between the screen and $(basename "$1")"
    sleep 0.2
  done
}

# Waits for the program to end and checks its exit code.
expect_exit() {
  local code=0
  for _ in $(seq 100); do
    kill -0 "$PROGRAM_PID" 2>/dev/null || break
    sleep 0.1
  done
  wait "$PROGRAM_PID" || code=$?
  PROGRAM_PID=""
  [ "$code" -eq "$1" ] || fail "exit code $code, expected $1; output: $(cat "$WORK/program.out")"
}

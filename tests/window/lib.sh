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
  # Emptied first: a second server of the same test must not be taken for the first.
  : >"$WORK/displayfd"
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

# Types text or presses keys in the window, and gives the program time to draw. What a test
# then checks on the screen it waits for (expect_colour, expect_screen_becomes), so that a
# program slowed down by a loaded machine is not taken for a wrong one.
type_text() { xdotool type --delay 30 "$1"; sleep 0.3; }
press() { xdotool key --delay 30 "$@"; sleep 0.3; }

# Milliseconds of a clock that only runs forward.
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Runs the command $2... (keys typed or pressed, a click) and waits for what it does, however
# slowly the program answers: until the screen differs from the screen before (for at most
# 10 s; then the change is taken as made), then until the screen has not changed for $1
# seconds. After a key that brings up a message, $1 longer than the message shows waits it
# out: keys typed while a message shows are dropped, so the next key may be typed only then.
until_settled() {
  local quiet_ms deadline since
  quiet_ms=$(awk -v s="$1" 'BEGIN { printf "%d", s * 1000 }')
  shift
  capture
  mv "$WORK/screen.png" "$WORK/before.png"
  "$@"
  deadline=$((SECONDS + 10))
  while capture && same_images "$WORK/screen.png" "$WORK/before.png" && [ "$SECONDS" -lt "$deadline" ]; do
    sleep 0.05
  done
  mv "$WORK/screen.png" "$WORK/before.png"
  since=$(now_ms)
  while [ $(($(now_ms) - since)) -lt "$quiet_ms" ]; do
    sleep 0.1
    capture
    if ! same_images "$WORK/screen.png" "$WORK/before.png"; then
      mv "$WORK/screen.png" "$WORK/before.png"
      since=$(now_ms)
    fi
  done
}

# From the title screen to the main screen with the test image selected: past the title and
# the empty first prompt ("!! Neznamy subor !!" for a second), T makes vlastny.VLS, N selects it.
select_test_image() {
  press Return
  until_settled 1.5 press Return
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

# Checks that pixel (x, y) of the screen shows, or comes to show within 10 s, colour index k of
# the grey ramp: 6-bit 4k+3 as 8-bit. Leaves the capture it saw it in.
expect_colour() {
  local x=$1 y=$2 k=$3
  local six=$((4 * k + 3))
  expect_grey_becomes "$x" "$y" $(((six << 2) | (six >> 4))) "colour $k"
}

# Checks that pixel (x, y) of the screen has, or comes to have within 10 s, the grey level $3
# ($4 names it in the failure). Leaves the capture it saw it in.
expect_grey_becomes() {
  local x=$1 y=$2 expected=$3 deadline=$((SECONDS + 10)) got
  while :; do
    capture
    got=$(grey_at "$x" "$y")
    [ "$got" -eq "$expected" ] && return 0
    [ "$SECONDS" -ge "$deadline" ] && fail "pixel ($x,$y) is $got, expected ${4:-$expected} ($expected)"
    sleep 0.2
  done
}

# Runs the program headless in a directory of its own on the key script $1 and writes its
# screen, when the script has run out, to $2.
headless_screenshot() {
  local dir
  dir=$(mktemp -d "$WORK/headless.XXXXXX")
  printf '%s' "$1" >"$dir.keys"
  (cd "$dir" && "$KORVA_BINARY" --headless --keys "$dir.keys" --screenshot "$2") || fail "the headless run failed"
}

# Whether the images $1 and $2 are the same, pixel for pixel.
same_images() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = "0" ]; }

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

# The real window ends on SIGTERM (exit code 143), SIGINT (130) and SIGHUP (129) wherever it
# waits, and while it reads an image from a named pipe whose writer has stalled, the window is
# still looked after: closing it ends the program with code 0, and SIGTERM ends it too.
source "$(dirname "$0")/lib.sh"

# The shell starts background jobs with SIGINT ignored, and the program keeps a signal that it
# was started with ignored; here it starts with every signal at its default.
readonly DEFAULT_SIGNALS=(env --default-signal=TERM,INT,HUP)

start_xvfb

# At the title screen, and at the name prompt.
for signal in TERM INT HUP; do
  start_program "${DEFAULT_SIGNALS[@]}"
  kill -"$signal" "$PROGRAM_PID"
  expect_exit $((128 + $(kill -l "$signal")))
done
start_program "${DEFAULT_SIGNALS[@]}"
press Return
kill -HUP "$PROGRAM_PID"
expect_exit 129

# SUN.VLS is a pipe whose writer sends part of an image and stalls.
stalled_image() {
  rm -f "$WORK/SUN.VLS"
  mkfifo "$WORK/SUN.VLS"
  (exec 3>"$WORK/SUN.VLS" && head -c 1000 /dev/zero >&3 && exec sleep 60) &
  WRITER_PID=$!
  start_program "${DEFAULT_SIGNALS[@]}"
  press Return
  type_text "sun"
  press Return
  sleep 0.5
  kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program did not wait for the pipe's writer"
}

stalled_image
python3 "$(dirname "$0")/close_window.py" "$WINDOW_ID"
expect_exit 0
kill "$WRITER_PID" 2>/dev/null || true

stalled_image
kill -TERM "$PROGRAM_PID"
expect_exit 143
kill "$WRITER_PID" 2>/dev/null || true
echo "PASS"

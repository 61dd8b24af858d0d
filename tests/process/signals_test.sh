# SIGTERM, SIGINT and SIGHUP end the program through its one ending road, with exit code 128 + N:
# during a save of the test image (or of the import command's image) the hidden temporary file
# is removed and the old image stays as it was; a read of an image from a named pipe whose
# writer stalls ends too. A save killed outright (SIGKILL) leaves its temporary file behind; the
# next save removes it once it is an hour old.
source "$(dirname "$0")/lib.sh"

command -v strace >/dev/null || skip "strace is missing to hold the program inside a save"
# The leak checker of a sanitized build cannot work in a process that strace traces; leaks are
# checked in every other run of the program.
TRACED_ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The shell starts background jobs with SIGINT ignored, and the program keeps a signal that it
# was started with ignored; here it starts with every signal at its default.
readonly DEFAULT_SIGNALS=(env --default-signal=TERM,INT,HUP)

# Starts the program on the key script $2 in directory $1 under strace, whose further options
# are $3...; PROGRAM_PID is strace, TRACEE_PID the program.
start_traced() {
  local dir=$1 keys=$2
  shift 2
  printf '%s' "$keys" >"$WORK/keys"
  start_traced_arguments "$dir" "$@" -- --headless --keys "$WORK/keys"
}

# The same for the program's arguments after "--", strace's options before it.
start_traced_arguments() {
  local dir=$1
  shift
  local options=()
  while [ "$1" != "--" ]; do
    options+=("$1")
    shift
  done
  shift
  (cd "$dir" && ASAN_OPTIONS=$TRACED_ASAN_OPTIONS exec "${DEFAULT_SIGNALS[@]}" strace -f -qq -o /dev/null "${options[@]}" "$KORVA_BINARY" "$@") \
    >/dev/null 2>"$WORK/stderr" &
  PROGRAM_PID=$!
  TRACEE_PID=""
  for _ in $(seq 100); do
    TRACEE_PID=$(pgrep -P "$PROGRAM_PID" || true)
    [ -n "$TRACEE_PID" ] && break
    sleep 0.05
  done
  [ -n "$TRACEE_PID" ] || fail "the program did not start under strace"
}

# Waits until the traced program holds the new file of a save in directory $1: a file without a
# name there (which /proc shows as "DIR/#INODE (deleted)"), or, where the file system makes
# none, a hidden temporary file of the image $2 (by default the test image).
await_temporary_file() {
  for _ in $(seq 200); do
    save_began "$1" "${2:-vlastny.VLS}" "$TRACEE_PID" && return 0
    sleep 0.05
  done
  fail "no save began in $1"
}

# Waits for the traced program, which ends as the program does, and checks its exit code.
expect_traced_exit() {
  local code=0
  timeout 30 tail --pid="$PROGRAM_PID" -f /dev/null || fail "the program did not end after the signal"
  wait "$PROGRAM_PID" || code=$?
  PROGRAM_PID=""
  [ "$code" -eq "$1" ] || fail "exit code $code, expected $1; standard error: $(cat "$WORK/stderr")"
}

# T over an existing test image, held for two seconds at the sync that completes the save.
for signal in TERM INT HUP; do
  dir=$(new_directory)
  random_file "$dir/vlastny.VLS" "$VLS_BYTES"
  chmod 640 "$dir/vlastny.VLS"
  cp -p "$dir/vlastny.VLS" "$WORK/old.VLS"
  start_traced "$dir" '{Enter}{Enter}T' -e trace=fsync -e inject=fsync:delay_enter=2s
  await_temporary_file "$dir"
  kill -"$signal" "$TRACEE_PID"
  expect_traced_exit $((128 + $(kill -l "$signal")))
  expect_names "$dir" vlastny.VLS
  expect_same_bytes "$WORK/old.VLS" "$dir/vlastny.VLS"
done

# The import command's save of SUN.VLS over an older one, held in the same way; killed outright
# (SIGKILL) too, which leaves nothing beside the old image either.
pcx_file "$WORK/sun.pcx" 20 20
for signal in TERM INT HUP KILL; do
  dir=$(new_directory)
  random_file "$dir/SUN.VLS" "$VLS_BYTES"
  cp -p "$dir/SUN.VLS" "$WORK/old.VLS"
  start_traced_arguments "$dir" -e trace=fsync -e inject=fsync:delay_enter=2s -- import "$WORK/sun.pcx" --force
  await_temporary_file "$dir" SUN.VLS
  kill -"$signal" "$TRACEE_PID"
  expect_traced_exit $((128 + $(kill -l "$signal")))
  expect_names "$dir" SUN.VLS
  expect_same_bytes "$WORK/old.VLS" "$dir/SUN.VLS"
done

# Killed outright inside the save, the program leaves nothing: the new file had no name yet. A
# temporary file that a killed save left where the file system could make none is removed by
# the next save, however fresh, while one that a save in progress holds (by its lock) stays.
dir=$(new_directory)
start_traced "$dir" '{Enter}{Enter}T' -e trace=fsync -e inject=fsync:delay_enter=2s
await_temporary_file "$dir"
kill -KILL "$TRACEE_PID"
expect_traced_exit 137
[ -z "$(ls -A "$dir")" ] || fail "the killed save left: $(ls -A "$dir")"
touch "$dir/.vlastny.VLS.korva-Abc123" "$dir/.SUN.VLS.korva-Def456"
python3 -c 'import fcntl, sys, time
held = open(sys.argv[1], "r+")
fcntl.lockf(held, fcntl.LOCK_EX)
print("held", flush=True)
time.sleep(60)' "$dir/.SUN.VLS.korva-Def456" >"$WORK/holder" &
holder=$!
for _ in $(seq 100); do [ -s "$WORK/holder" ] && break; sleep 0.05; done
run_program "$dir" '{Enter}{Enter}T'
kill "$holder"
expect_clean_end
expect_names "$dir" vlastny.VLS .SUN.VLS.korva-Def456

# An image read from a named pipe whose writer has sent part of it and stalls: the program waits
# for the rest, and SIGTERM ends it there.
dir=$(new_directory)
mkfifo "$dir/SUN.VLS"
(exec 3>"$dir/SUN.VLS" && head -c 1000 /dev/zero >&3 && exec sleep 60) &
writer=$!
printf '{Enter}sun{Enter}' >"$WORK/keys"
(cd "$dir" && exec "${DEFAULT_SIGNALS[@]}" "$KORVA_BINARY" --headless --keys "$WORK/keys") >/dev/null 2>"$WORK/stderr" &
PROGRAM_PID=$!
sleep 1
kill -0 "$PROGRAM_PID" 2>/dev/null || fail "the program did not wait for the pipe's writer"
kill -TERM "$PROGRAM_PID"
code=0
timeout 10 tail --pid="$PROGRAM_PID" -f /dev/null || fail "SIGTERM did not end the program during its read"
wait "$PROGRAM_PID" || code=$?
PROGRAM_PID=""
kill "$writer" 2>/dev/null || true
[ "$code" -eq 143 ] || fail "exit code $code after SIGTERM during the read"
echo "PASS"

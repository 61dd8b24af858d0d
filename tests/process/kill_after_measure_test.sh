# Every measurement is on the disk once V has finished. The program is killed with SIGKILL at
# the key wait right after its last V, with result files of two images open and written in
# turn; every file it leaves must hold the same bytes as the files of a run of the same keys
# that ended cleanly.
source "$(dirname "$0")/lib.sh"

# SUN is measured through a brightness window, so that its counts depend on its pixels; the
# test image is made and measured between two measurements of SUN.
readonly MEASUREMENTS='{Enter}sun{Enter}F100{Enter}200{Enter}V
R16{Enter}2{Enter}V
T
Nvlastny{Enter}V
R32{Enter}4{Enter}V
Nsun{Enter}V
'

clean=$(new_directory)
killed=$(new_directory)
random_file "$clean/SUN.VLS" "$VLS_BYTES"
cp "$clean/SUN.VLS" "$killed/SUN.VLS"

run_program "$clean" "$MEASUREMENTS"
expect_clean_end
expect_names "$clean" SUN.VLS SUN.DAT vlastny.VLS VLASTNY.DAT
[ "$(stat -c %s "$clean/SUN.DAT")" -eq 72 ] || fail "SUN.DAT of the clean run is not 3 measurements"
[ "$(stat -c %s "$clean/VLASTNY.DAT")" -eq 48 ] || fail "VLASTNY.DAT of the clean run is not 2 measurements"

# The first screenshot opens a named pipe that this test reads: the program writes it at the
# key wait after the last V. The second pipe is never opened for reading, so the program then
# blocks at that same wait, with SUN.DAT open, until it is killed.
mkfifo "$WORK/reached" "$WORK/held"
printf '%s' "$MEASUREMENTS{Screenshot $WORK/reached}{Screenshot $WORK/held}" >"$WORK/keys"
(cd "$killed" && exec "$KORVA_BINARY" --headless --keys "$WORK/keys") >/dev/null 2>"$WORK/stderr" &
PROGRAM_PID=$!
timeout 60 cat "$WORK/reached" >/dev/null || fail "the program did not reach the wait after its last V"
kill -KILL "$PROGRAM_PID"
code=0
wait "$PROGRAM_PID" || code=$?
PROGRAM_PID=""
[ "$code" -eq 137 ] || fail "exit status $code: the program was not killed at its wait"

expect_names "$killed" SUN.VLS SUN.DAT vlastny.VLS VLASTNY.DAT
for name in SUN.DAT VLASTNY.DAT vlastny.VLS SUN.VLS; do
  expect_same_bytes "$clean/$name" "$killed/$name"
done
echo "PASS"

# A finished measurement is on the disk before the program reads its next key: the system calls
# of a run, traced, show the pair written as one write of 24 bytes under the file's lock and the
# file's data synced before the program waits for the next key (where the key script's
# screenshot is taken), and the folder synced once the new result file has been created.
source "$(dirname "$0")/lib.sh"

command -v strace >/dev/null || skip "strace is missing to trace the program's system calls"
# The leak checker of a sanitized build cannot work in a process that strace traces; leaks are
# checked in every other run of the program.
TRACED_ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

dir=$(new_directory)
random_file "$dir/SUN.VLS" "$VLS_BYTES"
printf '%s' "{Enter}sun{Enter}V{Screenshot $WORK/first.png}V{Screenshot $WORK/second.png}" >"$WORK/keys"
(cd "$dir" && ASAN_OPTIONS=$TRACED_ASAN_OPTIONS exec strace -f -qq -o "$WORK/trace" -e trace=openat,linkat,close,fcntl,pwrite64,write,fdatasync,fsync \
  "$KORVA_BINARY" --headless --keys "$WORK/keys") >/dev/null 2>"$WORK/stderr" || fail "the run failed: $(cat "$WORK/stderr")"

# The trace as a line of events: the result file's creation and its descriptor, the folder's
# sync (of the descriptor the folder was opened on, until that sync closes it: a later file,
# such as a screenshot's temporary file, may get the same number), the lock, each write to the result file with its size and offset, its sync, the unlock,
# and each key wait. Once the result file is closed, its number may go to another file.
events=$(awk '
  /openat\(.*"SUN\.DAT", .*O_CREAT/ { match($0, /= [0-9]+$/); fd = substr($0, RSTART + 2); printf "create "; next }
  /openat\(.*"\.", .*O_DIRECTORY/ { match($0, /= [0-9]+$/); folder = substr($0, RSTART + 2); next }
  fd != "" && $0 ~ "fsync\\(" folder "\\)" && folder != fd { printf "folder-synced "; folder = "-"; next }
  fd != "" && $0 ~ "fcntl\\(" fd ", F_OFD_SETLKW, \\{l_type=F_WRLCK" { printf "lock "; next }
  fd != "" && $0 ~ "fcntl\\(" fd ", F_OFD_SETLK, \\{l_type=F_UNLCK" { printf "unlock "; next }
  fd != "" && $0 ~ "(pwrite64|write)\\(" fd "," { s = $0; sub(/\) = .*/, "", s); n = split(s, part, ", "); printf "write:%s@%s ", part[n - 1], part[n]; next }
  fd != "" && $0 ~ "fdatasync\\(" fd "\\)" { printf "synced "; next }
  fd != "" && $0 ~ "close\\(" fd "\\)" { fd = "-"; next }
  /first\.png/ { printf "key-wait "; next }
  /second\.png/ { printf "key-wait "; next }
' "$WORK/trace")
expected="create folder-synced lock write:24@0 synced unlock key-wait lock write:24@24 synced unlock key-wait "
[ "$events" = "$expected" ] || fail "the system calls ran as: $events; expected: $expected"
echo "PASS"

# Every PNG the program writes (plot's, count --plot's, the headless driver's screenshot) is saved
# as an image file is: to a hidden temporary file beside it, synced and renamed. A picture that
# does not fit under the file size limit, a signal during the write, or a symbolic link planted
# by another user leave an older picture byte for byte and no temporary file.
source "$(dirname "$0")/lib.sh"

# A result file of one measurement and a picture for the commands.
random_file "$WORK/old.png" 5000
pcx_file "$WORK/SUN.PCX" 20 20
setup=$(new_directory)
cp "$WORK/SUN.PCX" "$setup/"
(cd "$setup" && "$KORVA_BINARY" count SUN --rasters 8,4 --append >/dev/null) || fail "count could not write SUN.DAT"
cp "$setup/SUN.DAT" "$WORK/SUN.DAT"
printf '{Enter}{Screenshot g.png}' >"$WORK/keys"

# Runs the writer $2 in directory $1 through the command words after it (prlimit ..., setpriv
# ...); leaves the exit code in CODE and standard error in $WORK/stderr. The writers: plot,
# count (with --plot) and shot (the headless driver's screenshot); each writes g.png.
run_writer() {
  local dir=$1 writer=$2
  shift 2
  local arguments
  case $writer in
    plot) arguments=(plot SUN.DAT -o g.png) ;;
    count) arguments=(count SUN --rasters 8,4 --plot g.png) ;;
    shot) arguments=(--headless --keys "$WORK/keys") ;;
  esac
  CODE=0
  (cd "$dir" && exec "$@" "$KORVA_BINARY" "${arguments[@]}") >/dev/null 2>"$WORK/stderr" || CODE=$?
}

# The words each writer puts before the failed picture's name and reason.
prefix_of() {
  case $1 in
    plot) echo "korvalumetrika plot: " ;;
    count) echo "korvalumetrika count: " ;;
    shot) echo "korvalumetrika: screenshot " ;;
  esac
}

new_run() {
  RUN_DIR=$(new_directory)
  cp "$WORK/SUN.PCX" "$WORK/SUN.DAT" "$RUN_DIR/"
}

for writer in plot count shot; do
  # Written whole; a second write replaces the first.
  new_run
  cp "$WORK/old.png" "$RUN_DIR/g.png"
  run_writer "$RUN_DIR" "$writer"
  [ "$CODE" -eq 0 ] || fail "$writer ended with $CODE: $(cat "$WORK/stderr")"
  [ "$(head -c 8 "$RUN_DIR/g.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "$writer wrote no PNG"
  expect_names "$RUN_DIR" SUN.PCX SUN.DAT g.png

  # Under a size limit of 2048 bytes, which the picture does not fit.
  new_run
  cp "$WORK/old.png" "$RUN_DIR/g.png"
  run_writer "$RUN_DIR" "$writer" prlimit --fsize=2048
  [ "$CODE" -eq 1 ] || fail "$writer under the limit ended with $CODE: $(cat "$WORK/stderr")"
  grep -qxF "$(prefix_of "$writer")g.png: File too large" "$WORK/stderr" || fail "$writer said: $(cat "$WORK/stderr")"
  expect_same_bytes "$WORK/old.png" "$RUN_DIR/g.png"
  expect_names "$RUN_DIR" SUN.PCX SUN.DAT g.png

  # A new picture that does not fit leaves nothing, not an empty file.
  new_run
  run_writer "$RUN_DIR" "$writer" prlimit --fsize=2048
  [ "$CODE" -eq 1 ] || fail "$writer under the limit ended with $CODE: $(cat "$WORK/stderr")"
  expect_names "$RUN_DIR" SUN.PCX SUN.DAT
done

# SIGTERM, SIGINT or SIGHUP while the picture is being synced (held there for two seconds): the
# program ends with 128 + the signal's number, and the old picture stays.
if command -v strace >/dev/null; then
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  for case in plot:TERM plot:INT plot:HUP count:TERM shot:TERM shot:HUP; do
    writer=${case%%:*} signal=${case#*:}
    new_run
    cp "$WORK/old.png" "$RUN_DIR/g.png"
    case $writer in
      plot) arguments=(plot SUN.DAT -o g.png) ;;
      count) arguments=(count SUN --rasters 8,4 --plot g.png) ;;
      shot) arguments=(--headless --keys "$WORK/keys") ;;
    esac
    (cd "$RUN_DIR" && exec env --default-signal=TERM,INT,HUP strace -f -qq -o /dev/null -e trace=fsync \
      -e inject=fsync:delay_enter=2s "$KORVA_BINARY" "${arguments[@]}") >/dev/null 2>"$WORK/stderr" &
    PROGRAM_PID=$!
    began=""
    for _ in $(seq 200); do
      save_began "$RUN_DIR" g.png "$PROGRAM_PID" && began=yes && break
      sleep 0.05
    done
    [ -n "$began" ] || fail "$writer began no picture"
    kill -"$signal" "$(pgrep -P "$PROGRAM_PID")"
    code=0
    wait "$PROGRAM_PID" || code=$?
    PROGRAM_PID=""
    [ "$code" -eq $((128 + $(kill -l "$signal"))) ] || fail "$writer ended with $code after SIG$signal: $(cat "$WORK/stderr")"
    expect_same_bytes "$WORK/old.png" "$RUN_DIR/g.png"
    expect_names "$RUN_DIR" SUN.PCX SUN.DAT g.png
  done
fi

# A link planted by another user (nobody, which needs root) is refused as the result file's is.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  chmod 755 "$WORK"
  for writer in plot count shot; do
    new_run
    chmod 1777 "$RUN_DIR"  # a shared folder, as /tmp is
    cp "$WORK/old.png" "$WORK/victim"
    setpriv --reuid=65534 --regid=65534 --clear-groups ln -s "$WORK/victim" "$RUN_DIR/g.png"
    run_writer "$RUN_DIR" "$writer"
    [ "$CODE" -eq 1 ] || fail "$writer through the planted link ended with $CODE: $(cat "$WORK/stderr")"
    grep -qxF "$(prefix_of "$writer")g.png: symbolic link of another user, not followed" "$WORK/stderr" ||
      fail "$writer said: $(cat "$WORK/stderr")"
    expect_same_bytes "$WORK/old.png" "$WORK/victim"
    [ -L "$RUN_DIR/g.png" ] || fail "the planted link was replaced"
    expect_names "$RUN_DIR" SUN.PCX SUN.DAT g.png
  done
fi
echo "PASS"

# Without a display the program reports that the graphics cannot start and ends with code 1,
# whether no display is named at all or DISPLAY names one where no server runs; SDL's video
# drivers that show nothing count as no display. Only a user who names such a driver in
# SDL_VIDEODRIVER gets it. Of the cases below only two set SDL_VIDEODRIVER, to a name; the
# others run with it unset, as a user's shell has it.
source "$(dirname "$0")/lib.sh"

# A display number where no X server runs.
free_display=90
while [ -e "/tmp/.X11-unix/X$free_display" ] || [ -e "/tmp/.X$free_display-lock" ]; do
  free_display=$((free_display + 1))
done
# A logged-in user's runtime directory, with no Wayland server in it.
mkdir -m 700 "$WORK/runtime"
user_environment=(-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "XDG_RUNTIME_DIR=$WORK/runtime")

# Runs the program in $WORK with the environment changes given; leaves the exit code in CODE.
# A run that has not ended after 10 seconds is stopped (exit code 124).
run_with() {
  CODE=0
  (cd "$WORK" && exec env "$@" timeout 10 "$KORVA_BINARY") >"$WORK/out" 2>"$WORK/err" || CODE=$?
}

expect_no_display() {
  [ "$CODE" -eq 1 ] || fail "$1: exit code $CODE, expected 1; standard error: $(cat "$WORK/err")"
  [ "$(head -n 1 "$WORK/err")" = "Chyba inicializacie grafiky" ] || fail "$1: standard error was: $(cat "$WORK/err")"
  grep -q 'video driver, which shows nothing\|SDL_Init' "$WORK/err" || fail "$1: no reason given: $(cat "$WORK/err")"
}

run_with "${user_environment[@]}"
expect_no_display "no display"
run_with "${user_environment[@]}" "DISPLAY=:$free_display"
expect_no_display "DISPLAY=:$free_display with no server"
run_with "${user_environment[@]}" SDL_VIDEODRIVER=x11
expect_no_display "the X11 driver asked for, with no display"

# Without even a runtime directory (or with one that is no absolute path) the Wayland library
# would write a complaint of its own; the two lines stay the only ones.
for runtime in "-u XDG_RUNTIME_DIR" "XDG_RUNTIME_DIR=run/user"; do
  # shellcheck disable=SC2086 # the words of one environment change
  run_with -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER $runtime
  expect_no_display "XDG_RUNTIME_DIR: $runtime"
  [ "$(wc -l <"$WORK/err")" -eq 2 ] || fail "XDG_RUNTIME_DIR: $runtime: standard error was: $(cat "$WORK/err")"
done

# The offscreen driver asked for by name serves: the program waits at its title for a key that
# never comes, until it is stopped.
CODE=0
(cd "$WORK" && exec env "${user_environment[@]}" SDL_VIDEODRIVER=offscreen timeout 3 "$KORVA_BINARY") \
  >"$WORK/out" 2>"$WORK/err" || CODE=$?
[ "$CODE" -eq 124 ] || fail "with SDL_VIDEODRIVER=offscreen: exit code $CODE, expected the run to be stopped"
! grep -q "Chyba" "$WORK/err" || fail "with SDL_VIDEODRIVER=offscreen: $(cat "$WORK/err")"
echo "PASS"

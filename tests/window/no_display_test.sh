# Without any display the program reports that the graphics cannot start and ends with code 1.
source "$(dirname "$0")/lib.sh"

code=0
(cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$KORVA_BINARY") >"$WORK/out" 2>"$WORK/err" || code=$?
[ "$code" -eq 1 ] || fail "exit code $code, expected 1"
[ "$(head -n 1 "$WORK/err")" = "Chyba inicializacie grafiky" ] || fail "standard error was: $(cat "$WORK/err")"
echo "PASS"

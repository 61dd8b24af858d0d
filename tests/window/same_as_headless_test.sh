# Keys typed into the real window, extended keys among them, give exactly the screen that the
# same keys give the headless driver: the window's key mapping and its presenting agree with
# the program's own key codes and framebuffer, pixel for pixel.
source "$(dirname "$0")/lib.sh"

start_xvfb
start_program

press Return                        # the title
type_text vlastny                   # no such image yet: "!! Neznamy subor !!"
press BackSpace Delete Left         # erasing, and an arrow the prompt ignores
until_settled 1.5 press Return
type_text t
type_text n
type_text "vlastny"
press Return
type_text j                         # the brightness cut, moved by the extended keys
press Right Right Down End Next Home Up Prior
press Return
type_text o                         # a region: the first corner, then the second
press Return
press End End Next Next Left
press Return
type_text r
type_text 16
press Return
type_text 4
press Return
type_text z
printf '%s' '{Enter}vlastny{Backspace}{Del}{Left}{Enter}tnvlastny{Enter}j{Right}{Right}{Down}{End}{PgDn}{Home}{Up}{PgUp}{Enter}o{Enter}{End}{End}{PgDn}{PgDn}{Left}{Enter}r16{Enter}4{Enter}z' \
  >"$WORK/keys.txt"
mkdir "$WORK/headless"
(cd "$WORK/headless" && "$KORVA_BINARY" --headless --keys "$WORK/keys.txt" --screenshot "$WORK/headless.png") ||
  fail "the headless run failed"
expect_screen_becomes "$WORK/headless.png"
press Escape
expect_exit 0
echo "PASS"

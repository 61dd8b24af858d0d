# A letter outside ASCII typed in the window reaches the name prompt as a refused character:
# "Nekorektny znak" shows and the letter is not inserted, so "s", "u" with an acute accent and,
# once the message is gone, "x" leave "SX". (That keys typed while the message shows are
# dropped is a matter of timing, checked on the headless backend.)
source "$(dirname "$0")/lib.sh"

headless_screenshot '{Enter}sx' "$WORK/headless.png"

start_xvfb
start_program

press Return                 # the title
type_text s
until_settled 1 xdotool type --delay 30 "ú"   # the refusal shows for half a second
type_text x
expect_screen_becomes "$WORK/headless.png"
until_settled 1.5 press Return
type_text q
expect_exit 0
echo "PASS"

# A letter outside ASCII typed in the window reaches the name prompt as a refused character:
# "Nekorektny znak" shows, the letter is not inserted, and the keys typed while the message
# shows are dropped, so "s", "u" with an acute accent and "x" typed quickly leave just "S".
source "$(dirname "$0")/lib.sh"

headless_screenshot '{Enter}sú' "$WORK/headless.png"

start_xvfb
start_program

press Return                 # the title
xdotool type --delay 30 "súx"
sleep 1                      # the refusal shows for half a second; the screen then holds "S"
expect_screen_becomes "$WORK/headless.png"
press Return
sleep 1.2
type_text q
expect_exit 0
echo "PASS"

# A window made smaller than the screen (here without a window manager, which would hold it to
# its minimum size of 640 x 480) shows the whole screen scaled down to fit, its aspect kept
# between black borders; a click in it still lands on the screen pixel under it.
source "$(dirname "$0")/lib.sh"

headless_screenshot '{Enter}{Enter}tnvlastny{Enter}j{Home}{Home}{Home}{Home}{Home}{Home}'\
'{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Enter}' \
  "$WORK/keys.png"

start_xvfb
start_program

select_test_image

# 400 x 240 holds the screen at half its size, 320 x 240, with borders of 40 pixels beside it.
window=$(xdotool search --name "Korvalumetrika v2.0" | head -n 1)
xdotool windowsize --sync "$window" 400 240
expect_colour 40 0 3         # the image view's frame, at the screen's top left corner
for x in 20 380; do           # the borders on the left and the right, black
  expect_grey_becomes "$x" 120 0 black
done
expect_colour 315 168 15     # the legend's brightest bar, near the bottom right corner
expect_colour 315 140 8      # and a bar of the middle
expect_colour 315 108 0      # and the darkest

# The click at the window's (90, 30) is the screen's (100, 60): column 196, row 116 of the image.
until_settled 0.5 type_text j   # J sees clicks only once it has started
click_at 90 30
press Return
xdotool windowsize --sync "$window" 640 480
expect_screen_becomes "$WORK/keys.png"
type_text q
expect_exit 0
echo "PASS"

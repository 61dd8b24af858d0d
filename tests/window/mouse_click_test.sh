# A left click in the view during J moves the cursor to the image pixel under it, exactly where
# the cursor keys take it, in a window at twice the screen's size: the click's place is mapped
# through the window's scale.
source "$(dirname "$0")/lib.sh"

# The cursor keys from column 256, row 255 to column 196, row 116, without the mouse.
headless_screenshot '{Enter}{Enter}tnvlastny{Enter}j{Home}{Home}{Home}{Home}{Home}{Home}'\
'{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}' \
  "$WORK/keys.png"
convert "$WORK/keys.png" -scale 200% "$WORK/keys_at_twice.png"

start_xvfb 1280x960
start_program

select_test_image
until_settled 0.5 type_text j   # J sees clicks only once it has started
# The view pixel (100, 60), which shows column 196 and row 116, is the window's 2 x 2 pixels
# from (200, 120): click the last of them.
click_at 201 121
expect_screen_becomes "$WORK/keys_at_twice.png"
press Return
type_text q
expect_exit 0
echo "PASS"

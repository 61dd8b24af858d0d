# The real window: the title screen, the main screen after a key, and Esc ending with code 0.
source "$(dirname "$0")/lib.sh"

start_xvfb
start_program

capture
expect_colour 60 190 15    # the title frame
expect_colour 0 0 0        # outside it, black

press Return               # leaves the title screen
press Return               # an empty image name, or a refused command: a message, then the loop
sleep 1.5
capture
expect_colour 0 0 3        # the image view's outer frame
expect_colour 350 0 10     # the information panel's box
expect_colour 550 333 15   # the brightest legend bar
expect_colour 550 213 0    # the darkest
expect_colour 130 130 0    # the empty image view

press Escape
expect_exit 0
echo "PASS"

# scripts/run.sh, called from the user's data folder, builds in the checkout and starts the
# program in the data folder: the test image T makes lands there, and nothing in the checkout.
# The checkout here is a copy of the real run.sh beside stand-ins for the install and build
# scripts, which note that they ran, and the program binary in place of the build's.
source "$(dirname "$0")/lib.sh"

checkout="$WORK/checkout"
data="$WORK/my data"
mkdir -p "$checkout/scripts" "$checkout/build" "$data"
cp "$(dirname "$0")/../../scripts/run.sh" "$checkout/scripts/run.sh"
for stand_in in install-deps build; do
  printf '#!/usr/bin/env bash\necho "%s" >>"%s/ran"\n' "$stand_in" "$WORK" >"$checkout/scripts/$stand_in.sh"
done
chmod +x "$checkout/scripts/"*.sh
ln -s "$KORVA_BINARY" "$checkout/build/korvalumetrika"
before=$(cd "$checkout" && find . | sort)

start_xvfb
(cd "$data" && exec "$checkout/scripts/run.sh") >"$WORK/program.out" 2>&1 &
PROGRAM_PID=$!
timeout 20 xdotool search --sync --name "Korvalumetrika v2.0" >/dev/null ||
  fail "the window did not appear: $(cat "$WORK/program.out")"
sleep 0.5

press Return                 # the title
until_settled 1.5 press Return  # no image name: "!! Neznamy subor !!" for a second
type_text t                  # the test image, vlastny.VLS
sleep 0.5
press Escape
expect_exit 0

[ "$(tr '\n' ' ' <"$WORK/ran")" = "install-deps build " ] || fail "the scripts that ran: $(cat "$WORK/ran")"
[ -f "$data/vlastny.VLS" ] || fail "no vlastny.VLS in the data folder: $(ls -A "$data")"
after=$(cd "$checkout" && find . | sort)
[ "$after" = "$before" ] || fail "the checkout changed: $(diff <(echo "$before") <(echo "$after") | tr '\n' ' ')"
echo "PASS"

# Every mistake on the command line is named on the first line of standard error and ends with
# a non-zero exit code: 2 for a wrong use of the options (the usage follows the first line), 1
# for an input or output that fails. --help prints the usage on standard output and ends with 0.
source "$(dirname "$0")/lib.sh"

cd "$WORK"
printf '%s' '{Enter}' >keys.txt
printf '%s' '{Enterr}' >bad.txt
printf '%s' '{Enter}{Enter}{Screenshot no-such-folder/a.png}t' >mid.txt

# exit code | the start of the first line of standard error | arguments
while IFS='|' read -r code first arguments; do
  read -r -a words <<<"$arguments"
  status=0
  "$KORVA_BINARY" "${words[@]}" >out.txt 2>err.txt || status=$?
  [ "$status" -eq "$code" ] || fail "'$arguments': exit code $status, expected $code; standard error: $(cat err.txt)"
  line=$(head -n 1 err.txt)
  [[ "$line" == "$first"* ]] || fail "'$arguments': the first line is '$line', expected '$first...'"
  if [ "$code" -eq 2 ]; then
    [ "$(sed -n 2p err.txt | cut -c1-21)" = "usage: korvalumetrika" ] || fail "'$arguments': no usage after the first line"
  fi
  [ ! -s out.txt ] || fail "'$arguments' wrote to standard output: $(cat out.txt)"
done <<TABLE
2|korvalumetrika: unknown option --bogus|--bogus
2|korvalumetrika: unknown option -x|--headless --keys keys.txt -x
2|korvalumetrika: unexpected argument b.vls|a.vls b.vls
2|korvalumetrika: unknown command cuont (the commands are import, count, dat and plot)|cuont x.png
2|korvalumetrika: unknown command cuont|cuont
2|korvalumetrika: no image cuont: no file of that name|--headless --keys keys.txt cuont
2|korvalumetrika: unexpected argument extra|--headless --keys keys.txt sun.vls extra
2|korvalumetrika: option --keys needs a value|--headless --keys
2|korvalumetrika: option --screenshot needs a value|--headless --keys keys.txt --screenshot
2|korvalumetrika: --headless needs --keys FILE|--headless
2|korvalumetrika: --keys and --screenshot need --headless|--keys keys.txt
2|korvalumetrika: --keys and --screenshot need --headless|--screenshot a.png
1|korvalumetrika: cannot read the key script no-such-keys.txt|--headless --keys no-such-keys.txt
1|korvalumetrika: bad.txt: unknown key {Enterr}|--headless --keys bad.txt
1|korvalumetrika: screenshot $(pwd -P)/no-such-folder/a.png: No such file|--headless --keys keys.txt --screenshot no-such-folder/a.png
1|korvalumetrika: screenshot no-such-folder/a.png: No such file|--headless --keys mid.txt
1|korvalumetrika: no-such-folder: No such file or directory|--headless --keys keys.txt no-such-folder/sun.fits
TABLE
[ ! -e vlastny.VLS ] || fail "the run whose screenshot failed went on to the keys after it"

status=0
"$KORVA_BINARY" --help >out.txt 2>err.txt || status=$?
[ "$status" -eq 0 ] || fail "--help: exit code $status"
[ ! -s err.txt ] || fail "--help wrote to standard error: $(cat err.txt)"
grep -q '^usage: korvalumetrika' out.txt || fail "--help printed no usage: $(cat out.txt)"
grep -q 'read and written in the current directory' out.txt || fail "--help does not say where the files are"
keys_line=$(grep '^Keys: ' out.txt) || fail "--help lists no command keys"
for key in F J L S G N R O V Z A P T Q Esc; do
  [[ " ${keys_line//,/ } " == *" $key "* ]] || fail "the keys line lacks $key: $keys_line"
done
echo "PASS"

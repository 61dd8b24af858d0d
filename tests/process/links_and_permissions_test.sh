# Files the program writes in a folder others may write too. The user's own symbolic links are
# followed: V appends to the file a link of the user's names, T replaces the image such a link
# names, and the links stay. A link planted by another user (the user nobody) is refused with
# run-time error 13, and the file it points at keeps its bytes. T keeps the old image's
# permissions and owner.
source "$(dirname "$0")/lib.sh"

# The test image that T writes first in every run, from a run in an empty folder.
fresh=$(new_directory)
run_program "$fresh" '{Enter}{Enter}T'
expect_clean_end
readonly TEST_IMAGE=$fresh/vlastny.VLS

# V through the user's own link to a result file elsewhere.
dir=$(new_directory)
mkdir "$dir/kept"
random_file "$dir/SUN.VLS" "$VLS_BYTES"
result_file "$dir/kept/real.DAT" 2
cp "$dir/kept/real.DAT" "$WORK/records"
ln -s kept/real.DAT "$dir/SUN.DAT"
reference=$(new_directory)
cp "$dir/SUN.VLS" "$reference/"
run_program "$reference" '{Enter}sun{Enter}V'
run_program "$dir" '{Enter}sun{Enter}V'
expect_clean_end
[ -L "$dir/SUN.DAT" ] || fail "the link SUN.DAT was replaced"
cat "$WORK/records" "$reference/SUN.DAT" >"$WORK/expected.DAT"
expect_same_bytes "$WORK/expected.DAT" "$dir/kept/real.DAT"

# T through the user's own link; the image it names keeps its permissions.
dir=$(new_directory)
mkdir "$dir/kept"
random_file "$dir/kept/real.VLS" "$VLS_BYTES"
chmod 600 "$dir/kept/real.VLS"
ln -s kept/real.VLS "$dir/vlastny.VLS"
run_program "$dir" '{Enter}{Enter}T'
expect_clean_end
[ -L "$dir/vlastny.VLS" ] || fail "the link vlastny.VLS was replaced"
expect_same_bytes "$TEST_IMAGE" "$dir/kept/real.VLS"
[ "$(stat -c %a "$dir/kept/real.VLS")" = 600 ] || fail "the image's permissions became $(stat -c %a "$dir/kept/real.VLS")"
expect_names "$dir" kept vlastny.VLS
expect_names "$dir/kept" real.VLS

# T over an image of mode 0604 (and, under root, of another owner and group).
dir=$(new_directory)
random_file "$dir/vlastny.VLS" "$VLS_BYTES"
chmod 604 "$dir/vlastny.VLS"
[ "$(id -u)" -eq 0 ] && chown 65534:65534 "$dir/vlastny.VLS"
owner_before=$(stat -c %u:%g "$dir/vlastny.VLS")
run_program "$dir" '{Enter}{Enter}T'
expect_clean_end
expect_same_bytes "$TEST_IMAGE" "$dir/vlastny.VLS"
[ "$(stat -c %a "$dir/vlastny.VLS")" = 604 ] || fail "the image's permissions became $(stat -c %a "$dir/vlastny.VLS")"
[ "$(stat -c %u:%g "$dir/vlastny.VLS")" = "$owner_before" ] || fail "the image's owner became $(stat -c %u:%g "$dir/vlastny.VLS")"

if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
  echo "PASS (links of another user not tried: that needs root and setpriv to plant them as nobody)"
  exit 0
fi
as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
chmod 755 "$WORK"

# A shared folder, as /tmp is: anyone may make entries, each may remove only their own.
shared_directory() {
  local dir
  dir=$(new_directory)
  chmod 1777 "$dir"
  echo "$dir"
}

# nobody plants SUN.DAT pointing at one of the user's files.
dir=$(shared_directory)
random_file "$dir/SUN.VLS" "$VLS_BYTES"
random_file "$WORK/victim" 100
cp "$WORK/victim" "$WORK/victim.before"
"${as_nobody[@]}" ln -s "$WORK/victim" "$dir/SUN.DAT"
run_program "$dir" '{Enter}sun{Enter}V'
expect_runtime_error 13 "SUN.DAT: symbolic link of another user, not followed"
expect_same_bytes "$WORK/victim.before" "$WORK/victim"
[ -L "$dir/SUN.DAT" ] || fail "the planted link is gone"

# nobody plants vlastny.VLS pointing at one of the user's files.
dir=$(shared_directory)
"${as_nobody[@]}" ln -s "$WORK/victim" "$dir/vlastny.VLS"
run_program "$dir" '{Enter}{Enter}T'
expect_runtime_error 13 "vlastny.VLS: symbolic link of another user, not followed"
expect_same_bytes "$WORK/victim.before" "$WORK/victim"
expect_names "$dir" vlastny.VLS
echo "PASS"

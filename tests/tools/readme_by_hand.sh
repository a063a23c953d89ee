#!/usr/bin/env bash
# readme_by_hand.sh SOURCE_DIR BUILD_DIR
#
# The README's steps "by hand", as written: in a fresh directory whose build/
# is this build, the emulator's command of the first block (in the
# background, its line TESSALINK_COM2=... taken from what it prints), then
# every command of the second block with that line. Each must succeed, and
# the text the README receives is the emulator's sample note.
set -uo pipefail
source_dir=$(realpath "$1") build_dir=$(realpath "$2")
. "$source_dir/tests/support/checks.sh"

work=$(mktemp -d /tmp/tessalink-readme-XXXXXX)
emulator_pid=""
cleanup() {
  [ -z "$emulator_pid" ] || { kill -TERM "$emulator_pid" 2> /dev/null; wait "$emulator_pid" 2> /dev/null; }
  [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
ln -s "$build_dir" "$work/build"

# The README's code blocks after "By hand", without comments.
block() {
  awk -v want="$1" '/^By hand/ { found = 1 } found && /^```sh$/ { n++; inside = (n == want); next }
                    inside && /^```$/ { inside = 0 } inside' "$source_dir/README.md" | sed 's/ *#.*$//'
}
emulator_command=$(block 1 | grep -E '^[^ ]*/tessalink-handheld( |$)')
check "the README starts the emulator" test -n "$emulator_command"
(cd "$work" && exec bash -c "exec $emulator_command") > "$work/emulator.out" 2>&1 &
emulator_pid=$!
for _ in $(seq 100); do grep -q '^TESSALINK_COM2=' "$work/emulator.out" && break; sleep 0.1; done
line=$(grep -m1 '^TESSALINK_COM2=' "$work/emulator.out")
check "the emulator prints the line to export" test -n "$line"

steps=$(block 2 | sed "s|^export TESSALINK_COM2=.*|export $line|")
check "the README's second block sets the port" grep -q "^export $line\$" <<< "$steps"
(cd "$work" && timeout 60 bash -euo pipefail -c "$steps") > "$work/steps.out" 2>&1
check "every step of the README succeeds" test $? -eq 0 || cat "$work/steps.out" "$work/emulator.out"
check "the list shows the sample files" grep -q 'MEMO.TXT' "$work/steps.out"
check "the text received is the emulator's note" grep -q 'A note from the handheld.' "$work/steps.out"
check "the note is the file the emulator made" \
  grep -q 'A note from the handheld.' "$work/tessalink-handheld-text.txt"

finish

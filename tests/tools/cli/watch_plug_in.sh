#!/bin/bash
# watch_plug_in.sh TESSALINK TESSALINK_HANDHELD DESCRIPTION: tessalink watch
# given a port that is not there, among devices umockdev mocks. The port is
# then plugged in as DESCRIPTION lays it out (its node made, udev's "add"
# event told), its far end joined to an emulated handheld's terminal: the
# watch finds it long before its interval would have it look again, and
# backs the handheld up through it. (The motherboard port's major number
# 4: umockdev's isatty() knows no other as a terminal's; a number that no
# real machine here has, so that nothing real answers before the plug.)
#
# Exits 77 (skipped) without umockdev, unless TESSALINK_REQUIRE_UMOCKDEV=1.
cli=$1 emulator=$2 description=$3
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/../../support/mocked_devices.sh"
needs_umockdev gi
. "$here/../../support/emulated_handhelds.sh"

port=/dev/ttyS191
if [ -e "$port" ]; then
  echo "SKIPPED: this machine has a real $port, which umockdev would show before the plug"
  exit 77
fi
said() { grep -q -- "$1" "$work/watch.out"; }
until_true() {
  local tries=$(($1 * 20)); shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.05; done
  return 1
}

mkdir "$work/dir1"
printf 'plugged in\r\n' > "$work/dir1/CRADLE.TXT"
start_emulator 1
await_emulators 1

# An interval of a minute: only the device's events can find it sooner.
umockdev-wrapper /usr/bin/python3 "$here/mocked_port_far_end.py" --plug-in-on "$work/plug" "$description" "$port" "$device1" -- \
  "$cli" watch "$work/backup" --mode 1 --device "$port" --every 60 --probe-timeout 5 > "$work/watch.out" 2>&1 &
relay=$!
pids+=("$relay")
check "the watch waits for the port" until_true 10 said "waiting for $port"
touch "$work/plug"
check "the port plugged in is found at once, not an interval later" until_true 20 said "backed up: snapshot"
check "the snapshot holds the handheld's file" cmp "$work/dir1/CRADLE.TXT" "$work/backup/latest/CRADLE.TXT"
pkill -TERM -P "$relay"  # the watch, whose status the relay gives back
wait "$relay"
check "the watch ends cleanly" test $? -eq 0

[ "$failures" -eq 0 ] || { echo "--- watch output"; cat "$work/watch.out"; }
finish

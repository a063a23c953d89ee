#!/usr/bin/env bash
# port_doctor.sh TESSALINK LIBRARY TESSALINK_HANDHELD: the port doctor on a
# real device, an emulated handheld's pseudo-terminal, as a user meets it:
# run as an unprivileged user (nobody, in no group) on a device of the group
# dialout, the failure names the group and the command that adds the user,
# and with the group in its login the same user lists the handheld; held
# locked by another process, the failure names that process's id, and an
# unprivileged user, who cannot look at root's processes, is told how to see
# them. Needs root (to change the device's group and to become nobody):
# skipped otherwise (exit 77), unless TESSALINK_REQUIRE_ROOT=1.
set -uo pipefail
cli=$1 library=$2 emulator=$3
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv > /dev/null || ! getent group dialout > /dev/null; then
  why="needs root, setpriv and the group dialout"
  if [ "${TESSALINK_REQUIRE_ROOT:-}" = 1 ]; then
    echo "FAILED: $why (TESSALINK_REQUIRE_ROOT=1)"
    exit 1
  fi
  echo "skipped: $why"
  exit 77
fi
. "$(dirname "$0")/../../support/emulated_handhelds.sh"
lacks() { ! grep -qF -- "$1" "$work/${2:-err}" || { echo "  ${2:-err} has: $1"; cat "$work/${2:-err}"; return 1; }; }

# The build's folders need not be open to nobody: the tool and its library
# are copied into the test's own folder, which is.
chmod 755 "$work"
mkdir -p "$work/bin" "$work/dir2"
cp "$cli" "$library" "$work/bin/"
chmod 755 "$work/bin"/*
tool=$work/bin/$(basename "$cli")
export LD_LIBRARY_PATH=$work/bin
export XDG_CONFIG_HOME=$work/no-config
as_nobody() { setpriv --reuid=65534 --regid=65534 "$@"; }

printf 'memo\r\n' > "$work/dir2/MEMO.TXT"
start_emulator 2
await_emulators 2
check "nobody can run the copied tool" run 0 as_nobody --clear-groups "$tool" --version

# Permission: the device belongs to the group dialout, which nobody lacks.
chgrp dialout "$device2"
chmod 660 "$device2"
check "a list as nobody fails with no connection" \
  run 3 as_nobody --clear-groups "$tool" list --mode 2 --device "$device2"
check "the failure names the group" says "tessalink list: no connection: $device2: permission denied (group dialout) (result -999)"
check "and the command that adds the user" says "\`sudo usermod -aG dialout nobody\`"
check "which takes effect at the next login" says "next login"
check "the doctor says the same, on its own" \
  run 3 as_nobody --clear-groups "$tool" doctor --device "$device2"
check "the doctor's finding" says "$device2: permission denied (group dialout)" out
check "the doctor's advice" says "\`sudo usermod -aG dialout nobody\`" out
dialout=$(getent group dialout | cut -d: -f3)
check "with dialout in its login, nobody lists the handheld" \
  run 0 as_nobody --groups "$dialout" "$tool" list --mode 2 --device "$device2"
check "the list holds the handheld's file" says "MEMO.TXT" out

# Busy: another process holds the device locked, as the library holds a port.
chmod 666 "$device2"
flock --no-fork -x "$device2" sleep 60 &
holder=$!
pids+=("$holder")
for _ in $(seq 50); do [ "$(readlink -f /proc/$holder/exe)" = "$(command -v sleep)" ] && break; sleep 0.1; done
check "a list on the held device fails with no connection" run 3 "$tool" list --mode 2 --device "$device2"
check "the failure names the holder's process id" says "no connection: $device2: busy: held by $holder (sleep)"
check "and what to do" says "end that program"
check "nobody cannot look at root's processes" \
  run 3 as_nobody --clear-groups "$tool" list --mode 2 --device "$device2"
check "so the holder is not named" says "no connection: $device2: busy: another program has it open (result -999)"
check "and it is told how to see every holder" says "\`sudo tessalink doctor --device $device2\` names every holder"
check "the doctor as root names the holder as JSON" run 3 "$tool" doctor --json --device "$device2"
check "the JSON's summary" says "\"summary\":\"$device2: busy: held by $holder (sleep)\"" out
kill "$holder"; wait "$holder" 2> /dev/null
check "once the holder has ended, the handheld answers" run 0 "$tool" list --mode 2 --device "$device2"
check "and the doctor finds nothing wrong" run 0 "$tool" doctor --device "$device2"
check "in its words" says "nothing found wrong with $device2" out
finish

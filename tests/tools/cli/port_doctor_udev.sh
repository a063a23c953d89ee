#!/usr/bin/env bash
# port_doctor_udev.sh TESSALINK ADAPTERS.umockdev: the port doctor's udev
# facts, read through libudev from USB adapters that umockdev mocks: with a
# program named ModemManager running, the adapter that udev does not mark
# (ID_MM_DEVICE_IGNORE) gets the rule line with its own vendor and product,
# and the marked one nothing. The mocked nodes carry the serial terminals'
# major number 4: umockdev's isatty() knows no other (not 188, ttyUSB's own),
# and the doctor rightly finds a node that is no terminal no serial device.
# Exits 77 (skipped) without umockdev, unless TESSALINK_REQUIRE_UMOCKDEV=1.
set -uo pipefail
cli=$1 adapters=$2
. "$(dirname "$0")/../../support/mocked_devices.sh"
needs_umockdev
. "$(dirname "$0")/../../support/emulated_handhelds.sh"
mocked() { umockdev-run --device "$adapters" -- "$@"; }

if ! pgrep -x ModemManager > /dev/null; then
  check "the unmarked adapter: nothing wrong while ModemManager does not run" \
    run 0 mocked "$cli" doctor --device /dev/ttyUSB0
fi
# A program of that name is all the doctor looks for.
cp "$(command -v sleep)" "$work/ModemManager"
"$work/ModemManager" 60 &
pids+=($!)
check "the unmarked adapter: something in its way" run 8 mocked "$cli" doctor --device /dev/ttyUSB0
check "ModemManager named" says "/dev/ttyUSB0: ModemManager may probe it" out
check "the rule line with the adapter's own ids" \
  says "\`ATTRS{idVendor}==\"0403\", ATTRS{idProduct}==\"6001\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"\` in a file under /etc/udev/rules.d/" out
check "the marked adapter: nothing wrong" run 0 mocked "$cli" doctor --device /dev/ttyUSB1
check "in its words" says "nothing found wrong with /dev/ttyUSB1" out
finish

#!/bin/bash
# serial_ports.sh TESSALINK TESSALINK_HANDHELD STABLE_NAME_PROBE DESCRIPTION:
# tessalink ports among devices that umockdev mocks (sysfs, udev's
# properties and /dev nodes backed by pseudo-terminals), as DESCRIPTION lays
# them out: a USB adapter on /dev/ttyUSB0 with its by-id link, a motherboard
# port ttyS0 described by the firmware, four ports of the 8250 driver's
# platform device (ttyS1 where the kernel found no UART, ttyS2 and ttyS10
# where it found one, ttyS3 that does not say), a virtual console and the
# pseudo-terminal master. ttyS0 and ttyS1 hang from the serial core's own
# port devices (bus serial-base, since Linux 6.5) as on a recent kernel, the
# others from the hardware itself as before. Then an empty machine; the
# adapter closed to the user; the stable names of the adapter by each of its
# paths; a list from the emulated handheld through a mocked port, its far
# end joined to the emulator's terminal; detect over every port, and the
# device kept under its stable name.
#
# Exits 77 (skipped) without umockdev, unless TESSALINK_REQUIRE_UMOCKDEV=1.
cli=$1 emulator=$2 probe=$3 description=$4
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/../../support/mocked_devices.sh"
needs_umockdev gi
. "$here/../../support/emulated_handhelds.sh"

lacks() { ! grep -qwF -- "$1" "$work/out" || { echo "  out has: $1"; cat "$work/out"; return 1; }; }
mocked() { umockdev-run --device "$description" -- "$@"; }
byid=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0

check "ports runs among the mocked devices" run 0 mocked "$cli" ports
check "the adapter's device" says "/dev/ttyUSB0  FTDI FT232R USB UART" out
check "its vendor, product and serial number" says "usb 0403:6001, serial A50285BI, driver ftdi_sio" out
check "its stable name" says "stable name: $byid" out
check "the motherboard's port" says "/dev/ttyS0  a port on the motherboard" out
check "its bus and driver" says "pnp, driver serial" out
check "a platform port where the kernel found a UART" says "/dev/ttyS2  a port built into the machine" out
check "no placeholder where it found none" lacks "/dev/ttyS1"
check "no placeholder that does not say" lacks "/dev/ttyS3"
check "no console" lacks "/dev/tty0"
check "no pseudo-terminal master" lacks "ptmx"

check "ports --json runs" run 0 mocked "$cli" ports --json
check "the JSON holds the four ports in order, with their facts" python3 -c '
import json, sys
ports = json.load(open(sys.argv[1]))
assert [p["path"] for p in ports] == ["/dev/ttyS0", "/dev/ttyS2", "/dev/ttyS10", "/dev/ttyUSB0"], ports
usb = ports[3]
want = {"byId": sys.argv[2], "bus": "usb", "driver": "ftdi_sio", "vendorId": "0403", "productId": "6001",
        "maker": "FTDI", "product": "FT232R USB UART", "serial": "A50285BI", "mayOpen": True, "whyNot": "",
        "heldBy": []}
assert {key: usb[key] for key in want} == want, usb
assert (ports[0]["bus"], ports[0]["driver"], ports[0]["byId"]) == ("pnp", "serial", ""), ports[0]
assert (ports[1]["bus"], ports[1]["driver"]) == ("platform", "serial8250"), ports[1]
' "$work/out" "$byid"

: > "$work/empty.umockdev"
check "ports on a machine without a serial port" run 0 umockdev-run --device "$work/empty.umockdev" -- "$cli" ports
check "says there is none" says "No serial port found." out
check "and what to check" says "dmesg" out
check "ports --json on it" run 0 umockdev-run --device "$work/empty.umockdev" -- "$cli" ports --json
check "is an empty array" python3 -c 'import json, sys; assert json.load(open(sys.argv[1])) == []' "$work/out"

# A user without the right to the adapter's node (root is let through
# anyway, so root runs it as nobody): the system's reason and the group.
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
check "ports where the adapter's node is closed to this user" run 0 "${as_user[@]}" \
  umockdev-run --device "$description" -- sh -c 'chmod 000 "$(readlink -f /dev/ttyUSB0)" && exec "$0" ports' "$cli"
check "says the user may not open it, why, and its group" \
  says "you may not open it: Permission denied (its group is " out

check "the stable names" run 0 mocked "$probe" /dev/ttyUSB0 "$byid" /dev/ttyS0 /dev/tty0 /dev/ttyUSB9
check "of the adapter by its node and by its link; none for the others" \
  diff <(printf '%s\n' "$byid" "$byid" "" "" "") "$work/out"

# The handheld on the cable of the mocked motherboard port. (umockdev's
# isatty() says no for a node whose major number it does not know as a
# terminal's, 188 of ttyUSB* among them, so the library rightly refuses the
# mocked adapter as "not a serial device"; ttyS* has the terminals' major 4.)
mkdir "$work/dir2"
printf 'on the far end\r\n' > "$work/dir2/CABLE.TXT"
start_emulator 2
await_emulators 2
check "a list through a mocked port" run 0 /usr/bin/python3 "$here/mocked_port_far_end.py" \
  "$description" /dev/ttyS0 "$device2" -- "$cli" list --mode 2 --device /dev/ttyS0 --timeout 10
check "gives the emulated handheld's file" says "CABLE.TXT" out

# Nothing names a device: detect tries every port listed, the motherboard's
# first, in each mode; the handheld answers in mode 2 on it, and --save
# keeps both.
check "detect over every port" run 0 /usr/bin/python3 "$here/mocked_port_far_end.py" \
  "$description" /dev/ttyS0 "$device2" -- "$cli" detect --save --timeout 1
check "says the port and the mode that answered" says "the handheld answers in mode 2 on /dev/ttyS0" out
check "after the other modes had no answer there" says "mode 1 on /dev/ttyS0 at 9600 bit/s: no answer in 1 s"
check "keeps the mode and the port" grep -qx "device = /dev/ttyS0" "$XDG_CONFIG_HOME/tessalink/config"
check "and the mode" grep -qx "mode = 2" "$XDG_CONFIG_HOME/tessalink/config"

# The adapter named by its changing number is kept under its stable name.
check "config set device with the adapter's node" run 0 mocked "$cli" config set device /dev/ttyUSB0
check "says it keeps the stable name" says "device: kept as $byid" out
check "and keeps it" grep -qx "device = $byid" "$XDG_CONFIG_HOME/tessalink/config"
check "a device without a stable name is kept as given" run 0 mocked "$cli" config set device /dev/ttyS0
check "and nothing is said of it" test ! -s "$work/out"
check "kept as given" grep -qx "device = /dev/ttyS0" "$XDG_CONFIG_HOME/tessalink/config"

# No port at all and nothing named: detect says so and what to do.
rm -f "$XDG_CONFIG_HOME/tessalink/config"
check "detect on a machine without a serial port" run 6 umockdev-run --device "$work/empty.umockdev" -- "$cli" detect
check "says there is none and what to do" says "no serial port found"

finish

#!/usr/bin/env bash
# watch_unit.sh UNIT TESSALINK: systemd accepts the user unit template of
# tessalink watch. systemd-analyze verify checks that ExecStart's program
# exists, and the template names the installed one ("tessalink", found on
# systemd's own search path), so the check runs on an instance for a device
# with ExecStart pointing at the built tool; the template must say exactly
# that command otherwise. A warning counts as a failure: verify reports a
# misspelt setting only as a warning.
set -uo pipefail
template=$1 cli=$2
command -v systemd-analyze > /dev/null ||
  { echo "systemd-analyze is missing: scripts/install-deps all installs Debian's systemd"; exit 1; }
work=$(mktemp -d /tmp/tessalink-watch-unit-XXXXXX)
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../../support/checks.sh"

check "ExecStart runs the watch on the instance's device" \
  grep -qx 'ExecStart=tessalink watch --device %I' "$template"

instance="tessalink-watch@$(systemd-escape --path /dev/serial/by-id/usb-Maker_Cable_A1-if00-port0).service"
sed "s|^ExecStart=tessalink |ExecStart=$cli |" "$template" > "$work/$instance"
mkdir -m 700 "$work/runtime"
verify() {
  (cd "$work" && XDG_RUNTIME_DIR="$work/runtime" systemd-analyze verify --user --man=no "./$instance") \
    > "$work/verify.out" 2>&1
  local status=$?
  cat "$work/verify.out"
  [ "$status" -eq 0 ] && [ ! -s "$work/verify.out" ]
}
check "systemd-analyze verify accepts $instance without a warning" verify
finish

#!/usr/bin/env bash
# backup_interrupted.sh TESSALINK TESSALINK_HANDHELD MODE: a backup stopped
# while listing, in the middle of a file (the tool killed, Ctrl-C, the
# handheld gone) leaves every earlier snapshot byte for byte as it was and
# no new one; the next backup succeeds and leaves nothing behind. (A run
# killed after the last file, before its snapshot is in place: snapshots.sh.)
set -uo pipefail
cli=$1 emulator=$2 mode=$3
work=$(mktemp -d /tmp/tessalink-backup-stop-XXXXXX)
emulator_pid="" slow_pid="" cli_pid=""
cleanup() {
  [ -n "$cli_pid" ] && kill -KILL "$cli_pid" 2> /dev/null
  for pid in $emulator_pid $slow_pid; do kill -KILL "$pid" 2> /dev/null && wait "$pid" 2> /dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/../../support/checks.sh"

# The handheld: a small file first, then one that takes seconds on a paced line.
mkdir "$work/dir"
printf 'small file\n' > "$work/dir/A.TXT"
head -c 12000 /dev/urandom > "$work/dir/B.BIN"

# start_emulator NAME PACE: an emulated handheld on a line paced at PACE
# baud; its device in NAME_device, its process id in NAME_pid.
start_emulator() {
  rm -f "$work/env-$1"
  "$emulator" --mode "$mode" --dir "$work/dir" --print-env-file "$work/env-$1" --pace "$2" \
    > "$work/emulator-$1.log" 2>&1 &
  declare -g "$1_pid=$!"
  for _ in $(seq 100); do [ -s "$work/env-$1" ] && break; sleep 0.05; done
  [ -s "$work/env-$1" ] || { echo "the emulator did not start"; cat "$work/emulator-$1.log"; exit 1; }
  declare -g "$1_device=$(cut -d= -f2 "$work/env-$1")"
}

backup() {
  "$cli" backup "$work/backup" --mode "$mode" --device "$1" > "$work/out" 2> "$work/stderr" ||
    { local status=$?; cat "$work/stderr"; return $status; }
}
snapshots() { "$cli" backups "$work/backup" --json | python3 -c 'import json,sys; print(len(json.load(sys.stdin)))'; }
leftovers() { ls -A "$work/backup" | grep '^\.'; }

start_emulator emulator 38400
# A line slow enough that a list takes a while.
start_emulator slow 1200
check "the first backup" backup "$emulator_device"
cp -a "$work/backup" "$work/good"

# interrupted WHAT UNTIL STOP: a backup, stopped by STOP once UNTIL holds;
# then the checks. Its exit status in status, what it printed in
# stopped.out and stopped.err.
interrupted() {
  local device=$emulator_device caught=""
  [ "$2" = listing ] && device=$slow_device
  "$cli" backup "$work/backup" --mode "$mode" --device "$device" > "$work/stopped.out" 2> "$work/stopped.err" &
  cli_pid=$!
  for _ in $(seq 400); do
    case $2 in
      # The list's stage file is there, the fetch's directories are not.
      listing) [ -n "$(find "$work/backup" -maxdepth 1 -type f -name '.tessalink-*')" ] &&
                 [ -z "$(find "$work/backup" -maxdepth 1 -type d -name '.tessalink-*')" ] && caught=1 ;;
      # Part of B.BIN has arrived: its file in the fetch's directory (the second) is not empty.
      mid-file) [ -n "$(find "$work/backup" -mindepth 2 -name 1 -size +1k 2> /dev/null)" ] && caught=1 ;;
    esac
    [ -n "$caught" ] && break
    sleep 0.02
  done
  check "$1: the backup was caught $2" test -n "$caught"
  $3
  wait "$cli_pid"; status=$?; cli_pid=""
  check "$1: the earlier snapshot is byte for byte as it was" diff -r -x '.tessalink-[0-9]*' "$work/good" "$work/backup"
  check "$1: no new snapshot" test "$(snapshots)" -eq 1
  sleep 0.5  # the emulator sees the line closed
  [ -z "$emulator_pid" ] && start_emulator emulator 38400
  check "$1: the next backup succeeds" backup "$emulator_device"
  check "$1: it leaves nothing behind" test -z "$(leftovers)"
  check "$1: it holds the handheld's files" diff -r -x .tessalink-manifest.json "$work/dir" "$work/backup/latest"
  # Back to the one good snapshot for the next case.
  rm -rf "$work/backup" && cp -a "$work/good" "$work/backup"
}

kill_cli() { kill -KILL "$cli_pid"; }
cancel_cli() { kill -INT "$cli_pid"; }
kill_emulator() { kill -KILL "$emulator_pid"; wait "$emulator_pid" 2> /dev/null; emulator_pid=""; }

interrupted "SIGKILL while listing" listing kill_cli
check "SIGKILL while listing: killed" test "$status" -eq 137
interrupted "SIGKILL mid-file" mid-file kill_cli
check "SIGKILL mid-file: killed" test "$status" -eq 137
interrupted "Ctrl-C mid-file" mid-file cancel_cli
check "Ctrl-C: the status of a cancel" test "$status" -eq 130
check "Ctrl-C: the summary counts the file fetched before" grep -q "^fetched 1 of 2 files" "$work/stopped.out"
interrupted "handheld gone mid-file" mid-file kill_emulator
check "handheld gone: a failure status" test "$status" -ne 0 -a "$status" -ne 137
check "handheld gone: says no snapshot was made" grep -q "no snapshot made" "$work/stopped.err"

finish

#!/usr/bin/env bash
# every_ending.sh TESSALINK TESSALINK_HANDHELD: how a job ends,
# with the tool and emulated handhelds as processes on pseudo-terminals:
# text-recv against a handheld with no text gives up after --timeout counted
# as silence (the library's empty steps are no progress), with the time-out's
# words and status; a paced transfer that keeps moving is never cut off by
# --timeout, however long it lasts; SIGTERM, SIGHUP and SIGINT during a job
# leave no stage file; and the words that point the right way.
set -uo pipefail
cli=$1 emulator=$2
. "$(dirname "$0")/../../support/emulated_handhelds.sh"
lacks() { ! grep -qF -- "$1" "$work/${2:-err}" || { echo "  ${2:-err} has: $1"; cat "$work/${2:-err}"; return 1; }; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
no_stage_in() {  # no_stage_in DIR: no stage file of the tool's is left there
  local left
  left=$(find "$1" -name '.tessalink-*' 2> /dev/null)
  [ -z "$left" ] || { echo "  left behind: $left"; return 1; }
}

# One silent handheld per mode (no text to send); a paced one in mode 2
# holding a file of 20,000 bytes that takes about 10 s at 19200 bit/s.
for mode in 0 1 2; do
  mkdir -p "$work/dir$mode"
  printf 'memo\r\n' > "$work/dir$mode/MEMO.TXT"
  start_emulator "$mode"
done
mkdir -p "$work/dir3"
head -c 20000 /dev/urandom > "$work/dir3/BIG.BIN"
"$emulator" --mode 2 --dir "$work/dir3" --print-env-file "$work/env3" --pace 19200 > "$work/emulator3.log" 2>&1 &
pids+=($!)
await_emulators 0 1 2 3

# text-recv with nothing to receive: the time-out counts the silence, the
# waiting line shows, and the time-out's own words and status end it.
mkdir -p "$work/tmp"
export TMPDIR=$work/tmp
for mode in 0 1 2; do
  device_var=device$mode
  start=$(now_ms)
  check "mode $mode: text-recv --timeout 3 gives up with the time-out's status" \
    run 124 timeout -s KILL 20 "$cli" text-recv "$work/text$mode.txt" --mode "$mode" --device "${!device_var}" \
    --timeout 3
  elapsed=$(( $(now_ms) - start ))
  check "mode $mode: within 4.5 s (${elapsed} ms)" test "$elapsed" -lt 4500
  check "mode $mode: the time-out's words" says "no answer came in time: nothing from the handheld for 3 s"
  check "mode $mode: not told as a cancel" lacks "result 999"
  check "mode $mode: not told as a block exchange" lacks "three attempts"
  check "mode $mode: no file stored" test ! -e "$work/text$mode.txt"
  check "mode $mode: no stage file left" no_stage_in "$work"
done
script -qec "$cli text-recv - --mode 2 --device $device2 --timeout 3" /dev/null > "$work/terminal.txt" 2>&1
check "text-recv on a terminal tells the wait, of how long" \
  grep -qF "waiting 2 s of 3 (Ctrl-C cancels): handheld in link mode? mode 2, /dev/" "$work/terminal.txt"

# A transfer that keeps moving is never cut off: 20,000 bytes at 19200 bit/s
# last about 10 s, twice the time-out; only silence counts.
start=$(now_ms)
check "a paced get longer than --timeout succeeds" \
  run 0 "$cli" get BIG.BIN "$work/big.bin" --mode 2 --device "$device3" --timeout 5
elapsed=$(( $(now_ms) - start ))
check "the paced get lasted longer than the time-out (${elapsed} ms)" test "$elapsed" -gt 5000
check "the paced get is whole" cmp "$work/big.bin" "$work/dir3/BIG.BIN"

# Every ending cleans up: a signal in the middle of a paced get (and of a
# text-recv to standard output, staged in TMPDIR) leaves no stage file.
mkdir -p "$work/into"
for signal in TERM HUP INT; do
  "$cli" get BIG.BIN "$work/into/BIG.BIN" --mode 2 --device "$device3" > /dev/null 2> "$work/err" &
  cli_pid=$!
  for _ in $(seq 100); do [ -n "$(find "$work/into" -name '.tessalink-*' -size +1k)" ] && break; sleep 0.05; done
  check "SIG$signal: caught in the middle of the get" test -n "$(find "$work/into" -name '.tessalink-*')"
  kill -"$signal" "$cli_pid"
  wait "$cli_pid"; status=$?
  case $signal in
    TERM) expected=143 ;; HUP) expected=129 ;; INT) expected=130 ;;
  esac
  check "SIG$signal: the tool ends with status $expected (got $status)" test "$status" -eq "$expected"
  check "SIG$signal: no stage file left" no_stage_in "$work/into"
  check "SIG$signal: no partial file stored" test ! -e "$work/into/BIG.BIN"
  "$cli" text-recv --mode 1 --device "$device1" > /dev/null 2> "$work/err" &
  cli_pid=$!
  sleep 0.5
  kill -"$signal" "$cli_pid"
  wait "$cli_pid"
  check "SIG$signal during text-recv: no stage file left in TMPDIR" no_stage_in "$work/tmp"
done

# Words that point the right way.
check "config get of an unset key fails" run 1 "$cli" config get baud
check "config get of an unset key says it is not set" says "tessalink config get: baud is not set in "
check "config get of an unset key prints nothing on standard output" test ! -s "$work/out"

# A speed kept in the configuration is the mode found before's: detect tries
# each mode at its own speed; a --baud given now is named when nothing answers.
check "config set baud" run 0 "$cli" config set baud 9600
check "detect with a speed kept in the file finds mode 2" run 0 "$cli" detect --device "$device2" --timeout 2 --save
check "detect says mode 2" says "the handheld answers in mode 2 on $device2" out
check "detect --save keeps no speed of another mode" run 1 "$cli" config get baud
check "detect with a forced --baud fails" run 6 "$cli" detect --device "$device2" --timeout 1 --baud 9600
check "detect names the forced speed" says "at the speed --baud 9600 forces on every mode"
check "each mode's line names its speed" says "mode 2 on $device2 at 9600 bit/s: no answer in 1 s"
rm -f "$work/config/tessalink/config"

# The library's own line for a port that cannot be used stays quiet: the
# tool says it once, in its words.
check "a port that is no serial device" run 3 "$cli" list --device "$work" --mode 2
check "is told in one line" test "$(wc -l < "$work/err")" -eq 1
check "in the tool's words" says "tessalink list: no connection: $work: not a serial device"
check "a port that cannot be opened" run 3 "$cli" list --device "$work/absent" --mode 2
check "is told in one line too" test "$(wc -l < "$work/err")" -eq 1

finish

#!/usr/bin/env bash
# watch.sh TESSALINK TESSALINK_HANDHELD MODE: tessalink watch against
# emulated handhelds on pseudo-terminals, with its intervals shortened by its
# options. A device path that does not exist at the start is found once a
# link to a terminal appears; a terminal where nothing answers gives no
# snapshot; the handheld, exactly one however long it stays in link mode; the
# port is free between probes; a watch stopped and started again makes a
# second; SIGTERM in the middle of a backup ends it with exit status 0, no new
# snapshot, nothing behind and the earlier snapshots as they were. The test
# waits for what the watch prints and what the far ends see, never for a
# protocol time-out.
set -uo pipefail
cli=$1 emulator=$2 mode=$3
here=$(dirname "$0")
work=$(mktemp -d /tmp/tessalink-watch-XXXXXX)
pids=()
watch_pid=""
cleanup() {
  [ -n "$watch_pid" ] && kill -KILL "$watch_pid" 2> /dev/null
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2> /dev/null && wait "$pid" 2> /dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
. "$here/../../support/checks.sh"

mkdir "$work/dir"
printf 'small file\n' > "$work/dir/A.TXT"
head -c 12000 /dev/urandom > "$work/dir/B.BIN"
link=$work/handheld  # the device the watch is given: a link, made later
# A notify-send that notes what it was asked to show.
mkdir "$work/bin"
printf '#!/bin/sh\nprintf "%%s|" "$@" >> "%s/notified"\necho >> "%s/notified"\n' "$work" "$work" > "$work/bin/notify-send"
chmod +x "$work/bin/notify-send"

# until SECONDS COMMAND...: waits for the command to succeed, polling.
until_true() {
  local tries=$(($1 * 20)); shift
  for _ in $(seq "$tries"); do "$@" && return 0; sleep 0.05; done
  return 1
}
said() { grep -q -- "$1" "$work/watch.out"; }
said_times() { [ "$(grep -c -- "$1" "$work/watch.out")" -ge "$2" ]; }
snapshots() { "$cli" backups "$work/backup" --json 2> /dev/null | python3 -c 'import json,sys; print(len(json.load(sys.stdin)))' 2> /dev/null || echo 0; }
point_link_at() { ln -s "$1" "$work/new-link" && mv -T "$work/new-link" "$link"; }

# start_emulator NAME PACE: an emulated handheld (PACE baud, 0: unpaced); its
# terminal in NAME_device.
start_emulator() {
  local pace=()
  [ "$2" != 0 ] && pace=(--pace "$2")
  "$emulator" --mode "$mode" --dir "$work/dir" --print-env-file "$work/env-$1" "${pace[@]}" \
    > "$work/emulator-$1.log" 2>&1 &
  pids+=($!)
  until_true 5 test -s "$work/env-$1" || { echo "the emulator did not start"; cat "$work/emulator-$1.log"; exit 1; }
  declare -g "$1_device=$(cut -d= -f2 "$work/env-$1")"
}

# start_watch [PROBE_TIMEOUT]
start_watch() {
  [ -f "$work/watch.out" ] && cat "$work/watch.out" >> "$work/earlier-watches.out"
  : > "$work/watch.out"
  PATH=$work/bin:$PATH "$cli" watch "$work/backup" --mode "$mode" --device "$link" --every 1 --probe-timeout "${1:-1}" \
    --trace "$work/trace" >> "$work/watch.out" 2> "$work/watch.err" &
  watch_pid=$!
}

# Part of B.BIN has arrived: its file in the fetch's directory is not empty.
fetch_under_way() { [ -n "$(find "$work/backup" -mindepth 2 -name 1 -size +1k 2> /dev/null)" ]; }

stop_watch() {
  kill -TERM "$watch_pid"
  wait "$watch_pid"; watch_status=$?
  watch_pid=""
}

# No device yet: the watch waits for it.
start_watch
check "a missing device is waited for" until_true 5 said "waiting for $link to appear"

# A terminal where nothing answers appears: probed, no snapshot.
"$here/silent_port.py" "$work/silent.path" "$work/silent.count" &
pids+=($!)
until_true 5 test -s "$work/silent.path"
point_link_at "$(cat "$work/silent.path")"
check "the device that appeared is found" until_true 5 said "$link is there"
silent_probes_reach() { [ "$(cat "$work/silent.count" 2> /dev/null || echo 0)" -ge "$1" ]; }
check "it is probed, and again after a probe that got no answer" until_true 10 silent_probes_reach 2
check "nothing answering: no snapshot" test "$(snapshots)" -eq 0

# The handheld on the same path: one snapshot, and still one after three more probes.
start_emulator handheld 0
point_link_at "$handheld_device"
check "the handheld is found and backed up" until_true 15 said "backed up: snapshot"
check "one snapshot" test "$(snapshots)" -eq 1
check "a desktop notification tells of it" until_true 5 grep -q 'Handheld backed up|snapshot .*: 2 files, the first|' "$work/notified"
# Each list the handheld answered, in the library's trace.
answered() { grep -c 'done KIVO_LinkFileList: 0$' "$work/trace"; }
answered_reach() { [ "$(answered)" -ge "$1" ]; }
answered_before=$(answered)
check "three more probes answered" until_true 15 answered_reach $((answered_before + 3))
check "still one snapshot after them" test "$(snapshots)" -eq 1

# Between probes another program opens and locks the port; while it holds
# it across a probe, the watch says it cannot probe, and it is no new session.
check "between probes the port can be opened and locked by another program" python3 - "$handheld_device" <<'PY'
import fcntl, os, sys, time
for _ in range(200):
    try:
        fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    except OSError:
        time.sleep(0.02)
        continue
    try:
        fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        os.close(fd)
        time.sleep(0.02)
        continue
    time.sleep(2.5)  # over a probe or two
    os.close(fd)
    sys.exit(0)
sys.exit(1)
PY
check "a probe meeting the held port says so" said "cannot probe"
answered_after_hold=$(answered)
check "after the port is free again, three more probes answered" \
  until_true 15 answered_reach $((answered_after_hold + 3))
check "still one snapshot after the port was held" test "$(snapshots)" -eq 1

stop_watch
check "SIGTERM ends the watch with exit status 0" test "$watch_status" -eq 0
check "it says it stopped" said "stopped"

start_watch
check "started again, it backs up again" until_true 15 said "backed up: snapshot"
check "two snapshots" test "$(snapshots)" -eq 2
stop_watch
cp -a "$work/backup" "$work/good"

# Without DIR: a directory of its own for the device under the user's data
# directory, made with its parents.
: > "$work/watch.out"
XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config \
  "$cli" watch --mode "$mode" --device "$link" --every 1 --probe-timeout 1 >> "$work/watch.out" 2>&1 &
watch_pid=$!
check "without DIR, it backs up too" until_true 15 said "backed up: snapshot"
stop_watch
own=$work/data/tessalink/backups/$(sed 's|^/||; s|/|_|g' <<< "$link")
check "into the device's own directory under the data directory" test -d "$own/latest"

# A backup directory that holds a backup of 0.2 (files directly in it) is
# never mixed with folders of snapshots: refused before any probe.
mkdir "$work/loose" && printf 'old\n' > "$work/loose/MEMO.TXT"
watch_status=0
TESSALINK_BACKUP_DIR=$work/loose XDG_CONFIG_HOME=$work/config \
  timeout 10 "$cli" watch --mode "$mode" --device "$link" --every 1 --probe-timeout 1 > "$work/loose-base.out" 2>&1 ||
  watch_status=$?
check "a backup directory of 0.2 is refused, with why" test "$watch_status" -ne 0 -a "$watch_status" -ne 124
check "in the tool's words" grep -q "holds files directly (a backup made by tessalink 0.2)" "$work/loose-base.out"
check "and no folder is made in it" test "$(ls -A "$work/loose")" = MEMO.TXT

# A backup that fails (a directory of 0.2 given as DIR) is told, with a
# notification, and the watch goes on probing.
: > "$work/watch.out"
PATH=$work/bin:$PATH "$cli" watch "$work/loose" --mode "$mode" --device "$link" --every 1 --probe-timeout 1 \
  --trace "$work/trace" >> "$work/watch.out" 2>&1 &
watch_pid=$!
check "a failed backup is told with the tool's words" until_true 15 said "backup failed: .*0\.2"
check "and notified" until_true 5 grep -q 'Handheld backup failed|' "$work/notified"
answered_after_failure=$(answered)
check "the watch goes on probing after it" until_true 10 answered_reach $((answered_after_failure + 2))
stop_watch
check "the directory of 0.2 is as it was" test "$(ls -A "$work/loose")" = MEMO.TXT

# SIGTERM in the middle of a backup, on a slow line (where a whole list
# takes seconds, and a probe's time-out must wait for it); meanwhile another
# program is told that a watch holds the port.
start_emulator slow 4800
point_link_at "$slow_device"
start_watch 10
check "the slow backup is under way" \
  until_true 30 fetch_under_way
# Another program that wants the port meanwhile is told a watch holds it.
"$cli" list --mode "$mode" --device "$link" --timeout 2 - > /dev/null 2> "$work/held.err"
check "another opener meanwhile has no connection" test $? -eq 3
check "and is told the watch holds the port" grep -q "busy: held by $watch_pid (tessalink watch" "$work/held.err"
stop_watch
check "SIGTERM during a backup: exit status 0" test "$watch_status" -eq 0
check "no new snapshot" test "$(snapshots)" -eq 2
check "nothing left behind" test -z "$(ls -A "$work/backup" | grep '^\.')"
check "the earlier snapshots are byte for byte as they were" diff -r "$work/good" "$work/backup"

if [ "$failures" -ne 0 ]; then
  echo "--- watch output"; cat "$work/earlier-watches.out" "$work/watch.out" "$work/watch.err"
fi
finish

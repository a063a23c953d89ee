#!/usr/bin/env bash
# snapshots.sh TESSALINK TESSALINK_HANDHELD: backups as a history of
# snapshots against an emulated handheld in mode 2: what two backups share
# and what `backups` tells of them, a restore of the older one, a damaged
# file found by verify and refused by restore before the port is opened, an
# emptied handheld's marked snapshot and a prune that keeps the last good
# one, and a run killed just before its snapshot would have been in place.
set -uo pipefail
cli=$1 emulator=$2
. "$(dirname "$0")/../../support/emulated_handhelds.sh"

hh=$work/dir2 backup=$work/backup manifest=.tessalink-manifest.json
mkdir "$hh"
printf 'unchanged memo\r\n' > "$hh/KEEP.TXT"
printf 'first version\r\n' > "$hh/EDIT.TXT"
head -c 3000 /dev/urandom > "$hh/GONE.BIN"
cp -a "$hh" "$work/first"
start_emulator 2
await_emulators 2
t() { "$cli" "$@" --mode 2 --device "$device2"; }
snapshots() { find "$backup" -mindepth 1 -maxdepth 1 -type d -name '20*Z*' -printf '%f\n' | LC_ALL=C sort; }
# manifest_right SNAPSHOT: every file's size and SHA-256 in the manifest are its own.
manifest_right() {
  python3 - "$backup/$1" <<'PY'
import hashlib, json, os, sys
d = sys.argv[1]
m = json.load(open(os.path.join(d, ".tessalink-manifest.json")))
files = sorted(f for f in os.listdir(d) if not f.startswith(".tessalink-"))
assert sorted(f["name"] for f in m["files"]) == files, (m, files)
for f in m["files"]:
    data = open(os.path.join(d, f["name"]), "rb").read()
    assert f["size"] == len(data) and f["sha256"] == hashlib.sha256(data).hexdigest(), f
PY
}

check "first backup" run 0 t backup "$backup"
first=$(snapshots)
check "the first snapshot is made" test "$(echo "$first" | wc -l)" -eq 1
check "the first snapshot holds the handheld's files" diff -r -x "$manifest" "$hh" "$backup/latest"

# Between the backups: one file added, one changed, one removed.
printf 'added later\r\n' > "$hh/NEW.TXT"
printf 'second version, longer\r\n' > "$hh/EDIT.TXT"
rm "$hh/GONE.BIN"
check "second backup" run 0 t backup "$backup"
check "the second backup tells the changes" says "1 added, 1 changed, 1 removed" out
second=$(snapshots | tail -1)
check "two snapshots" test "$(snapshots | wc -l)" -eq 2 -a "$second" != "$first"
check "latest is the second" test "$(readlink "$backup/latest")" = "$second"
check "the unchanged file shares one inode" \
  test "$(stat -c %i "$backup/$first/KEEP.TXT")" = "$(stat -c %i "$backup/$second/KEEP.TXT")"
check "the changed file does not" \
  test "$(stat -c %i "$backup/$first/EDIT.TXT")" != "$(stat -c %i "$backup/$second/EDIT.TXT")"
check "the first snapshot is as it was" diff -r -x "$manifest" "$work/first" "$backup/$first"
check "the first manifest is right" manifest_right "$first"
check "the second manifest is right" manifest_right "$second"

check "backups" run 0 "$cli" backups "$backup"
check "backups lists the newest first" test "$(sed -n 2p "$work/out" | cut -d' ' -f1)" = "$second"
check "backups shows one added, one changed, one removed" says "+1 ~1 -1" out
check "backups --json" run 0 "$cli" backups "$backup" --json
check "the JSON names the changes" python3 -c '
import json, sys
h = json.load(open(sys.argv[1]))
assert [s["name"] for s in h] == [sys.argv[2], sys.argv[3]], h
assert (h[0]["added"], h[0]["changed"], h[0]["removed"]) == (["NEW.TXT"], ["EDIT.TXT"], ["GONE.BIN"]), h[0]
assert h[1]["compared_with"] == "" and h[0]["good"], h' "$work/out" "$second" "$first"
check "backups of one snapshot" run 0 "$cli" backups "$backup" "$second"
check "its files and their state" grep -q "changed .* EDIT.TXT" "$work/out"
check "its removed file" grep -q "removed .* GONE.BIN" "$work/out"

# Restoring the first snapshot puts its contents back, byte for byte.
check "restore --dry-run" run 0 t restore "$backup" --snapshot "$first" --dry-run
check "the dry run shows the plan" says "restore snapshot $first: 3 files" out
check "the dry run sends nothing" cmp -s "$hh/EDIT.TXT" <(printf 'second version, longer\r\n')
check "restore of the first snapshot" run 0 t restore "$backup" --snapshot "$first"
for file in KEEP.TXT EDIT.TXT GONE.BIN; do
  check "restored $file byte for byte" cmp "$hh/$file" "$work/first/$file"
done
check "restore of a snapshot's own path" run 0 t restore "$backup/latest" --dry-run
check "is the snapshot's, checked against its manifest" says "restore snapshot $second: 3 files" out
check "restore --only" run 0 t restore "$backup" --only 'new.*'
check "restore --only sent the newest good snapshot's match" says "restore snapshot $second: 1 file" out

# One byte changed in a snapshot: verify names the file, restore refuses it
# before the port is opened (the emulator hears nothing).
check "verify of an intact directory" run 0 "$cli" verify "$backup"
printf 'X' | dd of="$backup/$first/GONE.BIN" bs=1 seek=100 conv=notrunc status=none
check "verify finds the damage" run 9 "$cli" verify "$backup"
check "verify names the damaged file" says "$first/GONE.BIN: damaged" out
lines=$(wc -l < "$work/emulator2.log")
check "restore of the damaged snapshot is refused" run 9 t restore "$backup" --snapshot "$first"
check "the refusal names the file" says "$first/GONE.BIN: damaged"
check "the port was not opened" test "$(wc -l < "$work/emulator2.log")" -eq "$lines"
check "restore of the intact newest one still works" run 0 t restore "$backup" --only keep.txt
# A snapshot whose manifest cannot be read is damaged too, for restore as for
# verify.
cp "$backup/$first/$manifest" "$work/manifest.kept"
printf '{"format": "tessalink-snap' > "$backup/$first/$manifest"
lines=$(wc -l < "$work/emulator2.log")
check "restore of a snapshot with a broken manifest is refused as damaged" \
  run 9 t restore "$backup" --snapshot "$first"
check "and says it is damaged" says "snapshot $first is damaged"
check "the port was not opened for it" test "$(wc -l < "$work/emulator2.log")" -eq "$lines"
cp "$work/manifest.kept" "$backup/$first/$manifest"

# Killed after the last file, before the snapshot is in place.
cp -a "$backup" "$work/before-kill"
TESSALINK_TEST_KILL_AT=before-rename t backup "$backup" > /dev/null 2>&1
check "the killed run ended by SIGKILL" test $? -eq 137
check "it got as far as a staging directory" test -n "$(ls -A "$backup" | grep '^\.tessalink-')"
check "no new snapshot in backups" test "$("$cli" backups "$backup" | grep -c '^20')" -eq 2
check "the earlier snapshots are as they were" diff -r -x '.tessalink-[0-9]*' "$work/before-kill" "$backup"
check "the next backup succeeds" run 0 t backup "$backup"
check "and leaves nothing behind" test -z "$(ls -A "$backup" | grep '^\.')"
check "three snapshots now" test "$(snapshots | wc -l)" -eq 3
good=$(readlink "$backup/latest")

# The handheld emptied: the snapshot is made but marked, and said so.
rm "$hh"/*
check "backup of an emptied handheld" run 0 t backup "$backup"
check "the tool says the snapshot is marked" says "is marked: the handheld listed 0 files"
check "and how to restore the good one" says "restore $backup --snapshot $good"
check "latest stays on the good one" test "$(readlink "$backup/latest")" = "$good"
check "backups shows the mark" run 0 "$cli" backups "$backup"
check "the mark is in the list" says "marked: the handheld listed 0 files" out
check "prune --keep 1" run 0 "$cli" prune "$backup" --keep 1
check "the last good snapshot is kept" test -d "$backup/$good"
check "so is the marked one after it" test "$(snapshots | wc -l)" -eq 2
check "restore takes the last good one" run 0 t restore "$backup" --dry-run
check "the plan is the good one's" says "restore snapshot $good" out

# Two of the three files back (a good snapshot again): backup --keep prunes
# once it is made.
printf 'back again\r\n' > "$hh/KEEP.TXT"; printf 'and again\r\n' > "$hh/EDIT.TXT"
check "backup --keep 1" run 0 t backup "$backup" --keep 1
check "it says what it removed" says "removed snapshot $good" out
check "only the new snapshot is left" test "$(snapshots)" = "$(readlink "$backup/latest")"

# A snapshot name from the command line cannot leave the directory.
check "a hostile snapshot name is refused" run 4 t restore "$backup" --snapshot ../before-kill --dry-run

finish

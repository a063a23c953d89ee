#!/usr/bin/env bash
# What tessalink watch costs, with the programs of a build (default out/ci):
#   1. its CPU over SECONDS (default 60) of waiting, in three waits: for a
#      device that does not exist, on a terminal where nothing answers
#      (probing every 10 s under a 3 s time-out, the defaults), and after a
#      backup with the handheld still in link mode (probing it every 10 s);
#      in % of one core, from the process's user and system time;
#   2. the time from the handheld's first possible answer (a link switched
#      from a silent terminal to the emulator's, at a random moment) to the
#      snapshot's start (the watch's "found" line), RUNS times (default 5),
#      at --every EVERY --probe-timeout TIMEOUT (defaults 4 and 1), against
#      the bound of one interval plus one probe time-out.
#
#   bench/watch_cost.sh [--build DIR] [--seconds N] [--runs N] [--every S] [--timeout S]
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$src/out/ci seconds=60 runs=5 every=4 timeout=1
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --every) every=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    *) echo "usage: $0 [--build DIR] [--seconds N] [--runs N] [--every S] [--timeout S]" >&2; exit 2 ;;
  esac
done
cli=$build/tools/tessalink/tessalink emulator=$build/tools/emulator/tessalink-handheld
work=$(mktemp -d /tmp/tessalink-watch-bench-XXXXXX)
pids=()
cleanup() { for pid in "${pids[@]}"; do kill -KILL "$pid" 2> /dev/null; done; wait 2> /dev/null; rm -rf "$work"; }
trap cleanup EXIT
mkdir "$work/dir"
for i in 1 2 3; do printf 'memo %d\n' "$i" > "$work/dir/MEMO$i.TXT"; done
ticks=$(getconf CLK_TCK)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
point_link_at() { ln -sfn "$1" "$work/new-link" && mv -T "$work/new-link" "$work/handheld"; }
"$src/tests/tools/cli/silent_port.py" "$work/silent.path" "$work/silent.count" &
pids+=($!)
"$emulator" --mode 1 --dir "$work/dir" --print-env-file "$work/env" > /dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/env" ] && [ -s "$work/silent.path" ] && break; sleep 0.05; done
handheld=$(cut -d= -f2 "$work/env")
silent=$(cat "$work/silent.path")

# cpu_while LABEL SETUP: the watch's CPU over the seconds once SETUP is done.
cpu_while() {
  rm -f "$work/handheld"; $2
  "$cli" watch "$work/backup-$1" --mode 1 --device "$work/handheld" > "$work/cpu-$1.out" 2>&1 &
  local pid=$!
  sleep 5  # past the start (and a backup), into the steady wait
  local before; before=$(cpu_ticks "$pid")
  sleep "$seconds"
  local after; after=$(cpu_ticks "$pid")
  kill -TERM "$pid"; wait "$pid" || true
  awk -v t=$((after - before)) -v hz="$ticks" -v s="$seconds" -v label="$1" \
    'BEGIN { printf "%-44s %6.3f %% of a core (%d ticks of 1/%d s in %d s)\n", label, 100 * t / hz / s, t, hz, s }'
}
echo "1. CPU while waiting, over $seconds s"
cpu_while "no device" true
cpu_while "a terminal where nothing answers" "point_link_at $silent"
cpu_while "after the backup, handheld in link mode" "point_link_at $handheld"

echo "2. first possible answer to the snapshot's start, --every $every --probe-timeout $timeout (bound $(awk -v e="$every" -v t="$timeout" 'BEGIN { print e + t }') s)"
worst=0
for run in $(seq "$runs"); do
  point_link_at "$silent"
  rm -rf "$work/backup-latency"
  "$cli" watch "$work/backup-latency" --mode 1 --device "$work/handheld" --every "$every" --probe-timeout "$timeout" \
    > "$work/latency.out" 2>&1 &
  pid=$!
  sleep "$(awk -v r="$RANDOM" -v e="$every" -v t="$timeout" 'BEGIN { srand(r); print 1 + rand() * (e + t) }')"
  start=$(date +%s.%N)
  point_link_at "$handheld"
  until grep -q 'found the handheld' "$work/latency.out"; do sleep 0.01; done
  found=$(date +%s.%N)
  kill -TERM "$pid"; wait "$pid" || true
  took=$(awk -v a="$start" -v b="$found" 'BEGIN { printf "%.2f", b - a }')
  worst=$(awk -v w="$worst" -v t="$took" 'BEGIN { print (t > w ? t : w) }')
  echo "   run $run: $took s"
done
echo "   worst: $worst s"

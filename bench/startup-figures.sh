#!/usr/bin/env bash
# Holds scan's start-up against a bare Qt tray program (bench/startup, a small
# frameless window and a tray icon with a five-entry menu, nothing else), on a
# private X server with a tray host:
#   scripts/with-xvfb.sh bench/startup-figures.sh [STARTS=15]
# SCAN=/path/to/bin/scan holds another build's scan against the same yardstick
# (its libraries beside it, as in a build tree).
# Each start is timed from exec to its tray icon viewable; the resident memory
# is read 3 s later. The two programs start in turn, STARTS times each; the
# figures are the medians. scan starts hidden in the tray (MinMain) with no
# identity database and no web service set.
# Targets: start-up at most 1.2 x the bare program's, memory at most 1.25 x.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
starts=${1:-15}
build=${BUILD_DIR:-$root/build}
scan=${SCAN:-$build/bin/scan}

cmake --build "$build" -j2 --target scan bare_tray trelmo-sim Sorvane Tarvik >/dev/null

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

export KAVINDO_SYSTEM_DIR=$work TRELMO_SIM_DIR=$work/reader XDG_RUNTIME_DIR=$work/runtime KAVINDO_DATA_DIR=$work
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
printf '[AUTOINPUT]\nMinMain=TRUE\nAutoStartInput=1\nIDType=1\nSHOW=true\nTimeSpan=500\n' >"$work/DozeVO.Ini"

trayer >/dev/null 2>&1 &
pids+=($!)
until xprop -root _NET_SYSTEM_TRAY_S0 2>/dev/null | grep -q window; do sleep 0.05; done

# The tray icon is the program's window that the tray host embedded: visible,
# with the embedding protocol's property (the bare program's own window has none).
icon_shown() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    xprop -id "$window" _XEMBED_INFO 2>/dev/null | grep -q '=' && return 0
  done
  return 1
}

shared_libraries() { grep -o '/[^ ]*\.so[.0-9]*$' "/proc/$1/maps" | sort -u | wc -l; }

# One start: "milliseconds kilobytes libraries-at-icon libraries-3-s-later".
measure() {
  local program=$1 start pid ms libs rss later
  start=$(date +%s%N)
  (cd "$work" && exec "$program") >>"$work/$(basename "$program").out" 2>&1 &
  pid=$!
  until icon_shown "$pid"; do
    kill -0 "$pid" 2>/dev/null || { echo "$program ended before its tray icon showed" >&2; exit 1; }
    sleep 0.002
  done
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  libs=$(shared_libraries "$pid")
  sleep 3
  rss=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")
  later=$(shared_libraries "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$ms $rss $libs $later"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for i in $(seq 1 "$starts"); do
  measure "$build/bench/startup/bare_tray" >>"$work/bare"
  measure "$scan" >>"$work/scan"
done

column() { awk -v c="$2" '{ print $c }' "$work/$1" | median; }
bare_ms=$(column bare 1) scan_ms=$(column scan 1)
bare_kb=$(column bare 2) scan_kb=$(column scan 2)
printf 'medians of %d alternating starts each\n' "$starts"
printf '%-28s %10s %10s %8s %s\n' "" bare scan ratio target
printf '%-28s %10s %10s %8s %s\n' "start-up to tray icon (ms)" "$bare_ms" "$scan_ms" \
  "$(awk -v a="$scan_ms" -v b="$bare_ms" 'BEGIN { printf "%.2fx", a / b }')" "<= 1.20x"
printf '%-28s %10s %10s %8s %s\n' "resident memory 3 s (MB)" \
  "$(awk -v k="$bare_kb" 'BEGIN { printf "%.1f", k / 1024 }')" "$(awk -v k="$scan_kb" 'BEGIN { printf "%.1f", k / 1024 }')" \
  "$(awk -v a="$scan_kb" -v b="$bare_kb" 'BEGIN { printf "%.2fx", a / b }')" "<= 1.25x"
printf '%-28s %10s %10s\n' "shared libraries at icon" "$(column bare 3)" "$(column scan 3)"
printf '%-28s %10s %10s\n' "shared libraries 3 s later" "$(column bare 4)" "$(column scan 4)"

#!/usr/bin/env bash
# Prints the figures of the whole program on a private X server with a tray host:
# start-up until the tray icon is shown, the CPU the idle program uses, and its
# resident memory after a number of cards.
#   scripts/with-xvfb.sh bench/scan-figures.sh [IDLE_SECONDS=60] [CARDS=100]
# Targets: start-up under 400 ms, idle under 0.5 % of one core, memory under 80 MB.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
idle_seconds=${1:-60}
cards=${2:-100}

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
sim=$root/build/bin/trelmo-sim

trayer >/dev/null 2>&1 &
pids+=($!)
until xprop -root _NET_SYSTEM_TRAY_S0 2>/dev/null | grep -q window; do sleep 0.05; done

# Started hidden (MinMain), the only window of the program that shows is its tray icon.
start=$(date +%s%N)
(cd "$work" && exec "$root/build/bin/scan") >"$work/scan.out" 2>&1 &
scan=$!
pids+=($scan)
until xdotool search --onlyvisible --pid "$scan" >/dev/null 2>&1; do sleep 0.005; done
echo "start-up to tray icon: $(( ($(date +%s%N) - start) / 1000000 )) ms"

ticks() { awk '{ print $14 + $15 }' "/proc/$scan/stat"; }
sleep 2
before=$(ticks)
sleep "$idle_seconds"
used=$(( $(ticks) - before ))
hz=$(getconf CLK_TCK)
echo "idle CPU over ${idle_seconds} s: $(awk -v t="$used" -v hz="$hz" -v s="$idle_seconds" \
  'BEGIN { printf "%.3f s, %.2f %% of one core", t / hz, 100 * t / hz / s }')"

for i in $(seq 1 "$cards"); do
  "$sim" place --serial "$(printf '%08X' "$i")" --customer "$i" --card "$i" --outid "B$i" --name 测试
  sleep 1.3
  "$sim" remove
  sleep 0.7
done
echo "resident memory after $cards cards: $(awk '/VmRSS/ { printf "%.1f MB", $2 / 1024 }' "/proc/$scan/status")"

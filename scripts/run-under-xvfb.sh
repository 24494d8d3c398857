#!/usr/bin/env bash
# Runs one command on a private X server:
#   scripts/run-under-xvfb.sh [--window-manager] COMMAND [ARGS...]
# The server gets a free display number of its own; with --window-manager an
# openbox session manages its windows, as on a desktop. Both are stopped
# whatever happens.
set -euo pipefail

with_wm=0
if [[ ${1:-} == --window-manager ]]; then
  with_wm=1
  shift
fi

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# Xvfb writes the display number it chose to the descriptor once it accepts clients.
mkfifo "$work/display"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
pids=($!)
if ! read -r -t 30 display <"$work/display"; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"

if ((with_wm)); then
  # Its settings and caches stay in the throwaway folder.
  XDG_CONFIG_HOME=$work XDG_CACHE_HOME=$work XDG_DATA_HOME=$work \
    openbox --sm-disable >"$work/wm.log" 2>&1 &
  pids=($! "${pids[@]}")
fi

QT_QPA_PLATFORM=xcb "$@"

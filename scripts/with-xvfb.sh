#!/usr/bin/env bash
# Runs a command against a private X server:
#   scripts/with-xvfb.sh [--window-manager] COMMAND [ARGS...]
# The server picks a free display itself and listens on no network port; with
# --window-manager an openbox session manages its windows, as on a desktop.
# Both are stopped when the command ends, however it ends.
# XVFB_ARGS adds server options, for example "-extension XTEST" to run without it.
set -euo pipefail

with_wm=0
if [[ ${1:-} == --window-manager ]]; then
  with_wm=1
  shift
fi

source "$(dirname "$0")/background-jobs.sh"

# Xvfb writes the display number it chose to the descriptor once it accepts clients.
mkfifo "$work/display"
# shellcheck disable=SC2086
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 ${XVFB_ARGS:-} 3>"$work/display" 2>"$work/xvfb.log" &
pids=($!)
if ! read -r -t 30 display <"$work/display"; then
  echo "with-xvfb: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"
# An X11 session as far as the programs can tell, whatever runs the tests.
export XDG_SESSION_TYPE=x11
unset WAYLAND_DISPLAY

if ((with_wm)); then
  # Its settings and caches stay in the throwaway folder.
  XDG_CONFIG_HOME=$work XDG_CACHE_HOME=$work XDG_DATA_HOME=$work \
    openbox --sm-disable >"$work/wm.log" 2>&1 &
  pids=($! "${pids[@]}")
fi

QT_QPA_PLATFORM=xcb "$@"

#!/usr/bin/env bash
# Runs a command against a private Xvfb: scripts/with-xvfb.sh COMMAND [ARGS...]
# The server picks a free display itself, listens on no network port, and is
# stopped when the command ends, however it ends.
set -euo pipefail

displayfile=$(mktemp)
xvfb_pid=
cleanup() {
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -f "$displayfile"
}
trap cleanup EXIT INT TERM

# XVFB_ARGS adds server options, for example "-extension XTEST" to run without it.
# shellcheck disable=SC2086
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 ${XVFB_ARGS:-} 3>"$displayfile" 2>/dev/null &
xvfb_pid=$!

for _ in $(seq 1 300); do
  [[ -s $displayfile ]] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "with-xvfb: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[[ -s $displayfile ]] || { echo "with-xvfb: Xvfb gave no display in 30 s" >&2; exit 1; }

export DISPLAY=":$(head -n1 "$displayfile")"
"$@"

#!/usr/bin/env bash
# Runs a command against a private headless sway, a Wayland compositor with no
# screen and no input devices:
#   scripts/with-sway.sh COMMAND [ARGS...]
# The compositor runs in a throwaway XDG_RUNTIME_DIR and is stopped when the
# command ends, however it ends. sway refuses to run as root, so under root it
# runs as nobody; root reaches its socket all the same.
set -euo pipefail

work=$(mktemp -d)
chmod 700 "$work"
pid=
cleanup() {
  if [[ -n $pid ]]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# No bar, no X server, nothing but windows and keyboards.
printf 'xwayland disable\n' >"$work/config"
as_user=()
if ((EUID == 0)); then
  chown nobody "$work"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$work" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
  WLR_RENDERER=pixman "${as_user[@]}" sway -c "$work/config" >"$work/sway.log" 2>&1 &
pid=$!

# sway opens its socket once it accepts clients.
for _ in $(seq 300); do
  socket=$(find "$work" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' -quit)
  [[ -n $socket ]] && break
  if ! kill -0 "$pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if [[ -z ${socket:-} ]]; then
  echo "with-sway: sway did not start:" >&2
  cat "$work/sway.log" >&2
  exit 1
fi

export XDG_RUNTIME_DIR=$work WAYLAND_DISPLAY=$socket XDG_SESSION_TYPE=wayland
unset DISPLAY
"$@"

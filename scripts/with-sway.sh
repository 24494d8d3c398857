#!/usr/bin/env bash
# Runs a command against a private headless sway, a Wayland compositor with no
# screen and no input devices:
#   scripts/with-sway.sh COMMAND [ARGS...]
# SWAY_XWAYLAND=force runs it with XWayland, whose DISPLAY the command then
# gets. The command may steer the compositor with swaymsg (SWAYSOCK is set).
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

# No bar, no X server unless asked for, nothing but windows and keyboards.
printf 'xwayland %s\n' "${SWAY_XWAYLAND:-disable}" >"$work/config"
as_user=()
if ((EUID == 0)); then
  chown nobody "$work"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
env -i PATH="$PATH" HOME="$work" XDG_RUNTIME_DIR="$work" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
  WLR_RENDERER=pixman "${as_user[@]}" sway -c "$work/config" >"$work/sway.log" 2>&1 &
pid=$!

# sway opens its sockets once it accepts clients.
for _ in $(seq 300); do
  socket=$(find "$work" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' -quit)
  ipc=$(find "$work" -maxdepth 1 -type s -name 'sway-ipc.*' -printf '%p\n' -quit)
  [[ -n $socket && -n $ipc ]] && break
  if ! kill -0 "$pid" 2>/dev/null; then break; fi
  sleep 0.1
done
if [[ -z ${socket:-} || -z ${ipc:-} ]]; then
  echo "with-sway: sway did not start:" >&2
  cat "$work/sway.log" >&2
  exit 1
fi

export XDG_RUNTIME_DIR=$work WAYLAND_DISPLAY=$socket XDG_SESSION_TYPE=wayland SWAYSOCK=$ipc
unset DISPLAY
# sway hands the X display it serves to what it starts; ask it for one. Under
# root, XWayland runs as nobody and lets root in only when told.
if [[ ${SWAY_XWAYLAND:-disable} != disable ]]; then
  {
    ((EUID == 0)) && echo 'xhost +si:localuser:root >/dev/null'
    echo "echo \"\$DISPLAY\" >$work/display"
  } >"$work/tell-display"
  swaymsg -q exec "sh $work/tell-display"
  for _ in $(seq 300); do
    [[ -s $work/display ]] && break
    sleep 0.1
  done
  DISPLAY=$(cat "$work/display" 2>/dev/null || true)
  if [[ -z $DISPLAY ]]; then
    echo "with-sway: sway started no XWayland:" >&2
    cat "$work/sway.log" >&2
    exit 1
  fi
  export DISPLAY
fi
"$@"

#!/usr/bin/env bash
# Runs a command on a private session bus with the desktop portal
# (xdg-desktop-portal) and the tests' remote desktop backend behind it:
#   tests/platform/portal/with-portal.sh [--without-backend | --restoring] COMMAND [ARGS...]
# Call it inside dbus-run-session and an X server (scripts/with-xvfb.sh): the
# backend types what it is sent there. PORTAL_TEST_DIR, exported to the
# command, holds the backend's record of calls and its answer to the dialog;
# with --without-backend the portal runs without any remote desktop backend;
# with --restoring restoring-portal.py stands in for a portal release that
# remembers approvals, which this system's portal cannot.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
mode=backend
case ${1:-} in
  --without-backend) mode=none; shift ;;
  --restoring) mode=restoring; shift ;;
esac

source "$here/../../../scripts/background-jobs.sh"

# The portal looks for its backends in XDG_DESKTOP_PORTAL_DIR and takes those
# whose UseIn names the desktop; the permission store keeps what it is told
# to remember (the restore data) below XDG_DATA_HOME.
mkdir -p "$work/portals" "$work/data" "$work/test"
export XDG_DESKTOP_PORTAL_DIR=$work/portals
export XDG_CURRENT_DESKTOP=kavindotest
export XDG_DATA_HOME=$work/data
export PORTAL_TEST_DIR=$work/test
: >"$PORTAL_TEST_DIR/calls"

if [[ $mode == backend ]]; then
  cat >"$work/portals/kavindotest.portal" <<'PORTAL'
[portal]
DBusName=org.freedesktop.impl.portal.desktop.kavindotest
Interfaces=org.freedesktop.impl.portal.RemoteDesktop
UseIn=kavindotest
PORTAL
  /usr/bin/python3 "$here/remote-desktop-backend.py" 2>"$work/backend.log" &
  pids+=($!)
  for _ in $(seq 300); do
    grep -q '^Ready$' "$PORTAL_TEST_DIR/calls" && break
    kill -0 "${pids[0]}" 2>/dev/null || { cat "$work/backend.log" >&2; exit 1; }
    sleep 0.1
  done
fi

if [[ $mode == restoring ]]; then
  /usr/bin/python3 "$here/restoring-portal.py" 2>"$work/portal.log" &
else
  /usr/libexec/xdg-desktop-portal --replace 2>"$work/portal.log" &
fi
pids+=($!)
if ! gdbus wait --session --timeout 30 org.freedesktop.portal.Desktop; then
  echo "with-portal: the desktop portal did not start:" >&2
  cat "$work/portal.log" >&2
  exit 1
fi

status=0
"$@" || status=$?
if ((status != 0)) && [[ -s $work/portal.log ]]; then
  echo "--- desktop portal log:" >&2
  cat "$work/portal.log" >&2
fi
exit "$status"

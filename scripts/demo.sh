#!/usr/bin/env bash
# The demo: scan on the demo settings and the embedded identity database, the
# simulated reader, and a receiving text window. Places a few cards one after
# another, prints what arrived in the window and saves a screenshot of the
# information window for each card. Without a display it brings its own X
# server and tray host. Expects a build in build/ (scripts/run.sh makes it).
#   scripts/demo.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

if [[ -z ${DISPLAY:-} ]]; then
  echo "== no display: running on a private X server"
  exec scripts/with-xvfb.sh "$0" "$@"
fi

demo=$root/build/demo
rm -rf "$demo"
mkdir -p "$demo/reader"
cp scripts/demo/DozeVO.Ini "$demo/DozeVO.Ini"
scripts/build-identity-db.sh "$demo/identity.db" >/dev/null
sed -i "s|^Database=.*|Database=$demo/identity.db|" "$demo/DozeVO.Ini"
export KAVINDO_SYSTEM_DIR=$demo TRELMO_SIM_DIR=$demo/reader XDG_RUNTIME_DIR=$demo/runtime
# The log and the photos in the demo's folder, not in the user's data folder.
export KAVINDO_DATA_DIR=$demo
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

sim=$root/build/bin/trelmo-sim
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT INT TERM

if command -v trayer >/dev/null && ! xprop -root _NET_SYSTEM_TRAY_S0 2>/dev/null | grep -q window; then
  trayer >/dev/null 2>&1 &
  pids+=($!)
fi

typed=$demo/typed.txt
build/tests/platform/key-receiver "$typed" &
pids+=($!)
for _ in $(seq 1 100); do [[ -e $typed.ready ]] && break; sleep 0.1; done

(cd "$demo" && exec "$root/build/bin/scan") >"$demo/scan.out" 2>&1 &
scan_pid=$!
pids+=($scan_pid)

# Prints the id of a mapped window of scan, other than the one given second,
# whose description (xwininfo) matches the pattern, once there is one (at most 30 s).
window_matching() {
  local id
  for _ in $(seq 1 300); do
    for id in $(xdotool search --onlyvisible --pid "$scan_pid" 2>/dev/null); do
      if [[ $id != "${2:-}" ]] && xwininfo -id "$id" | grep -Eq "$1"; then
        echo "$id"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}

# Saves a picture of the window once it shows more than one colour (painted).
save_window() {
  for _ in $(seq 1 100); do
    import -window "$1" "$2"
    (($(convert "$2" -format %k info:) > 1)) && return 0
    sleep 0.1
  done
  return 1
}

window_matching '"Kavindo"' >/dev/null

show_card() {
  local name=$1
  shift
  echo "== card: $name"
  "$sim" place "$@"
  info=$(window_matching 'geometry 253x')
  save_window "$info" "$demo/card-$name.png"
  echo "   information window: $demo/card-$name.png"
  "$sim" remove
  # The next card's window must not be taken for this one's.
  while xdotool search --onlyvisible --pid "$scan_pid" 2>/dev/null | grep -qx "$info"; do sleep 0.1; done
}

show_card normal --serial 0A0B0C01 --customer 1001 --card 50001 --name 张三 --outid S2024001
show_card lost-in-database --serial 0A0B0C02 --customer 1002 --card 50002 --name 李四 --outid S2024002
show_card lost-card --serial 0A0B0C03 --customer 1004 --card 50004 --status 0 --name 赵六 --outid S2024004
show_card teacher --serial 0A0B0C07 --customer 1007 --card 50007 --name 吴老师 --outid T1990007

# The command menu, as a right click on the window opens it.
window=$(window_matching '"Kavindo"')
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
save_window "$(window_matching 'Window id' "$window")" "$demo/command-menu.png"
echo "== the command menu: $demo/command-menu.png"
xdotool key Escape

echo "== what arrived in the receiving window (Ctrl+Shift+1 comes before each identifier):"
cat "$typed"
echo "== the log of scan: $demo/Log/ZodoREZO.log"

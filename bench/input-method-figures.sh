#!/usr/bin/env bash
# The time a card's input method switch and restore add, with fcitx5 (Pinyin)
# and with IBus (libpinyin), each on a private X server and session bus with a
# focused GTK 3 window in Chinese mode:  bench/input-method-figures.sh [BUILD]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
for framework in fcitx5 ibus; do
  echo "== $framework"
  IM_FRAMEWORK=$framework BENCH=$build/bench/bench_input_method_switch \
    bash "$root/scripts/with-xvfb.sh" --window-manager dbus-run-session -- \
    /usr/bin/python3 "$root/bench/input_method_bench_desk.py"
done

#!/usr/bin/env bash
# The reader thread's figures on the simulated reader and on the PC/SC reader
# library, one run of build/bench/bench_card_arrival on each: from a card's
# arrival to its identifier typed, and the idle CPU per minute with a reader
# attached and no card. The PC/SC run starts a pcscd of its own with vpcd's
# virtual reader (root or user namespaces needed, as for its tests).
#   cmake --build build --target bench_card_arrival && bench/pcsc-figures.sh
# Target: the PC/SC library's idle CPU near the simulated reader's (both under
# 0.2 s per minute, the reader thread's target in bench/BenchReader.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."
bench=$PWD/build/bench/bench_card_arrival

echo "== simulated reader"
"$bench" --benchmark_counters_tabular=true
echo "== PC/SC reader library (vpcd)"
LD_LIBRARY_PATH=$PWD/build/pcsc "$bench" --benchmark_counters_tabular=true

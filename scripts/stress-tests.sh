#!/usr/bin/env bash
# Runs the test suite of a build again and again while one busy process per
# core keeps the machine loaded, to find the tests that fail only when the
# machine is slow:
#   scripts/stress-tests.sh [--build DIR] [--rounds N] [-R REGEX]
#     --build DIR   the configured and built folder (build)
#     --rounds N    how many times the suite runs (5)
#     -R REGEX      only the tests whose names match, as with ctest -R
# Each round's result is printed as it ends; at the end, every test that failed
# with the number of rounds it failed in. Each round's ctest output is kept in
# DIR/stress-tests/. Exits 1 when any test failed in any round.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  sed -n '5,8s/^# \{0,1\}//p' "$0" >&2
  exit 2
}

build=build
rounds=5
filter=()
while (($#)); do
  case $1 in
    --build) [[ -n ${2:-} ]] || usage; build=$2; shift 2 ;;
    --rounds) [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || usage; rounds=$2; shift 2 ;;
    -R) [[ -n ${2:-} ]] || usage; filter=(-R "$2"); shift 2 ;;
    -h | --help) sed -n '2,11s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) usage ;;
  esac
done
if [[ ! -f $build/CTestTestfile.cmake ]]; then
  echo "stress-tests: $build is not a built folder; make it with scripts/build.sh $build" >&2
  exit 2
fi

# A sanitizer build reports leaks as scripts/test.sh has them reported.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp}

logs=$build/stress-tests
rm -rf "$logs"
mkdir -p "$logs"

cores=$(nproc)
burners=()
stop_burners() {
  local pid
  for pid in "${burners[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap stop_burners EXIT
trap 'exit 130' INT TERM
for ((i = 0; i < cores; i++)); do
  (while :; do :; done) &
  burners+=($!)
done
what="the tests of $build"
((${#filter[@]} == 0)) || what="$what matching ${filter[1]}"
echo "== $rounds rounds of $what, beside $cores busy processes"

declare -A failed_rounds=()
for ((round = 1; round <= rounds; round++)); do
  log=$logs/round-$round.log
  started=$SECONDS
  status=0
  ctest --test-dir "$build" --output-on-failure -j "$cores" "${filter[@]}" >"$log" 2>&1 || status=$?
  # ctest lists what failed after "The following tests FAILED:", one per line:
  #   <number> - <name> (<Failed|Timeout|...>)
  mapfile -t failed < <(sed -n '/^The following tests FAILED:/,$s/^[[:space:]]*[0-9]\{1,\} - \(.*\) ([^()]*)$/\1/p' "$log")
  if ((status != 0 && ${#failed[@]} == 0)); then
    if grep -q '^No tests were found' "$log"; then
      echo "stress-tests: no test matches; see $log" >&2
      exit 2
    fi
    failed=("(ctest itself, exit status $status)")
  fi
  summary="$(grep -m1 -E '^[0-9]+% tests passed' "$log" || echo "ctest exit status $status")"
  echo "round $round/$rounds ($((SECONDS - started)) s): $summary"
  for name in "${failed[@]}"; do
    echo "  failed: $name"
    failed_rounds[$name]=$((${failed_rounds[$name]:-0} + 1))
  done
done

echo "== failures per test over $rounds rounds (ctest output in $logs/)"
if ((${#failed_rounds[@]} == 0)); then
  echo "none"
  exit 0
fi
for name in "${!failed_rounds[@]}"; do
  echo "${failed_rounds[$name]} $name"
done | sort -k1,1nr -k2 | while read -r count name; do
  echo "$name: failed in $count of $rounds rounds"
done
exit 1

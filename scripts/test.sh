#!/usr/bin/env bash
# The test command: installs what is needed, builds, and runs every test, once in
# a plain build and once under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each phase's time, printed at the end however the command ends, so that the
# next change can see where the time goes.
phase_times=()
phase() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  phase_times+=("$(printf '%-44s %3d:%02d' "$name" $(((SECONDS - start) / 60)) $(((SECONDS - start) % 60)))")
}
print_phase_times() {
  local status=$?
  echo
  echo "phase times:"
  printf '  %s\n' "${phase_times[@]}"
  printf '  %-44s %3d:%02d\n' "all" $((SECONDS / 60)) $((SECONDS % 60))
  return $status
}
trap print_phase_times EXIT

# What the tests alone need is installed while the three builds run: on a
# fresh machine fetching and unpacking it takes minutes that the compiler would
# otherwise wait for. apt-get runs one at a time, so the compiler's packages
# come first; the tests' are unpacked at the lowest priority, in the moments
# the compiler leaves (a link, the end of a build), instead of taking a share
# of both processors from it.
phase "installing build packages" scripts/install-deps.sh build
test_packages_log=$(mktemp)
nice -n 19 ionice -c 3 scripts/install-deps.sh test >"$test_packages_log" 2>&1 &
test_packages=$!
wait_for_test_packages() {
  local status=0
  wait "$test_packages" || status=$?
  cat "$test_packages_log"
  rm -f "$test_packages_log"
  return $status
}

# The tests need no more debug information than line tables (a sanitizer's or
# a crash's backtrace names the file and the line): a third less to compile.
# Each target's sources are compiled as one (a unity build of up to 32 files;
# our largest target has 24): the Qt and GoogleTest headers, most of the
# compiler's work, are then read once per target instead of once per file.
build_options=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
               -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1
               -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=32)

phase "plain build" scripts/build.sh build "${build_options[@]}"
# The reader thread and its hand-over to the window under ThreadSanitizer: one
# small extra build of just those tests.
phase "ThreadSanitizer configure" cmake -S . -B build-tsan -G Ninja -DKAVINDO_TSAN=ON -DCMAKE_BUILD_TYPE=Debug -DKAVINDO_BUILD_BENCHMARKS=OFF \
  "${build_options[@]}" >/dev/null
phase "ThreadSanitizer build" cmake --build build-tsan --target reader_tests
# The benchmarks are measured in the plain build only.
phase "AddressSanitizer build" scripts/build.sh build-asan -DKAVINDO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DKAVINDO_BUILD_BENCHMARKS=OFF \
  "${build_options[@]}"
phase "installing test packages, after the builds" wait_for_test_packages

# Most tests wait far more than they compute (a window to map, a server that
# does not answer, a timeout to pass): several run on each processor.
test_jobs=$((4 * $(nproc)))
# Among these, PackageBuild makes the Debian packages from build/ itself (no
# second build) and PackageInstall installs, checks and purges them.
phase "plain tests" ctest --test-dir build --output-on-failure -j "$test_jobs"
TSAN_OPTIONS=halt_on_error=1 phase "ThreadSanitizer tests" ctest --test-dir build-tsan --output-on-failure -j "$test_jobs" \
  -R '^(ReaderLoopTest|ReaderThreadTest|CardHandOverTest|Numbers/IgnoredCardTest)\.'
# Under the sanitizers each test computes several times as much: half as many
# at once, so that the windows' tests still see their threads answer in time.
LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp phase "AddressSanitizer tests" ctest --test-dir build-asan --output-on-failure \
  -j "$((test_jobs / 2))"

#!/usr/bin/env bash
# The test command: installs what is needed, builds, and runs every test, once in
# a plain build and once under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

# The tests need no more debug information than line tables (a sanitizer's or
# a crash's backtrace names the file and the line): a third less to compile.
lines_only=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
            -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1)

scripts/build.sh build "${lines_only[@]}"
# Among these, PackageBuild makes the Debian packages from build/ itself (no
# second build) and PackageInstall installs, checks and purges them.
ctest --test-dir build --output-on-failure -j "$(nproc)"

# The reader thread and its hand-over to the window under ThreadSanitizer: one
# small extra build of just those tests.
cmake -S . -B build-tsan -G Ninja -DKAVINDO_TSAN=ON -DCMAKE_BUILD_TYPE=Debug -DKAVINDO_BUILD_BENCHMARKS=OFF \
  "${lines_only[@]}" >/dev/null
cmake --build build-tsan --target reader_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j "$(nproc)" \
  -R '^(ReaderLoopTest|ReaderThreadTest|CardHandOverTest|Numbers/IgnoredCardTest)\.'

# The benchmarks are measured in the plain build only.
scripts/build.sh build-asan -DKAVINDO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DKAVINDO_BUILD_BENCHMARKS=OFF \
  "${lines_only[@]}"
LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp ctest --test-dir build-asan --output-on-failure -j "$(nproc)"

#!/usr/bin/env bash
# Builds one libFuzzer target of tests/fuzz with clang and runs it:
#   scripts/fuzz.sh TARGET BUILD_FOLDER [SECONDS]
# TARGET is a folder of tests/fuzz holding the target's source (Fuzz*.cpp),
# the file "sources" naming what else it compiles and links, one a line (a
# source file of the tree, a compiler flag such as -I src/libs/sorvane (a
# folder of the tree unless it starts with /) or -lexpat, or "pkg-config
# NAME..."), and its seed corpus, corpus/.
# The test command runs each target briefly; for a longer run by hand, e.g.
#   scripts/fuzz.sh journal build/fuzz 600
# A run fails on a crash, a sanitizer's report, a leak, an input that takes
# over a second or more memory than the limit; the input is then left in
# BUILD_FOLDER/TARGET as crash-*, leak-*, timeout-* or oom-*. What the fuzzer
# found besides stays in BUILD_FOLDER/TARGET/corpus between runs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
target=$1
seconds=${3:-20}
folder=$here/tests/fuzz/$target
[[ -f $folder/sources ]] || { echo "no fuzz target $target (tests/fuzz/$target/sources)" >&2; exit 2; }
mkdir -p "$2/$target/corpus"
out=$(cd "$2/$target" && pwd)
binary=$out/fuzz-$target

# Built again only when a file of the tree it may compile, or this script,
# changed: the test command runs it after every build.
if [[ ! -x $binary || -n $(find "$here/src" "$folder" "$here/scripts/fuzz.sh" "$here/tests/fuzz/LeftFolders.h" -newer "$binary" -type f -print -quit) ]]; then
  inputs=()
  while read -r line; do
    line=${line%%#*}
    read -r -a words <<<"$line"
    ((${#words[@]})) || continue
    case ${words[0]} in
      pkg-config) read -r -a flags <<<"$(pkg-config --cflags --libs "${words[@]:1}")"; inputs+=("${flags[@]}") ;;
      -I) [[ ${words[1]} == /* ]] && inputs+=(-I "${words[1]}") || inputs+=(-I "$here/${words[1]}") ;;
      -*) inputs+=("${words[@]}") ;;
      *) inputs+=("$here/${words[0]}") ;;
    esac
  done <"$folder/sources"
  # -fPIC: Qt's headers refuse code that is not position independent.
  clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I "$here/src" "$folder"/Fuzz*.cpp "${inputs[@]}" -o "$binary.new"
  mv "$binary.new" "$binary"
fi

cd "$out"
"$binary" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=1024 -detect_leaks=1 -print_final_stats=1 \
  -artifact_prefix="$out/" corpus "$folder/corpus" 2>fuzz.log || {
  tail -60 fuzz.log
  exit 1
}
tail -12 fuzz.log

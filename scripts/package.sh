#!/usr/bin/env bash
# Builds the Debian packages kavindo, kavindo-simulator and kavindo-pcsc from a clean copy of
# this tree (dpkg-buildpackage -us -uc -b), checks them with lintian (no
# errors, no warnings but those overridden with a reason) and puts the .deb
# files in dist/.
#   scripts/package.sh [--prebuilt BUILD_DIR] [--dist FOLDER]
# --prebuilt makes the packages from an already configured and built tree
# (the test command's build/) instead of building everything again; --dist
# puts the packages in another folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

usage() {
  echo "usage: scripts/package.sh [--prebuilt BUILD_DIR] [--dist FOLDER]" >&2
  exit 2
}
prebuilt=
dist=$root/dist
while (($#)); do
  case $1 in
    --prebuilt) [[ -d ${2:-} ]] || usage; prebuilt=$(cd "$2" && pwd); shift 2 ;;
    --dist) [[ -n ${2:-} ]] || usage; dist=$2; shift 2 ;;
    *) usage ;;
  esac
done

version=$(dpkg-parsechangelog -S Version)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The files a clone holds (changes not yet committed included), without any
# build folders, results or other leftovers of this working tree.
source=$work/kavindo-$version
mkdir "$source"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do
      if [[ -e $file || -L $file ]]; then printf '%s\0' "$file"; fi
    done | tar --null --no-recursion -T - -cf - | tar -C "$source" -xf -
else
  tar -C "$root" --exclude='./build*' --exclude=./dist -cf - . | tar -C "$source" -xf -
fi

(
  cd "$source"
  KAVINDO_PREBUILT=$prebuilt nice dpkg-buildpackage -us -uc -b
)

changes=$work/kavindo_${version}_$(dpkg --print-architecture).changes
lintian --fail-on error,warning "$changes"

mkdir -p "$dist"
rm -f "$dist"/kavindo*_"$version"_*.deb
cp "$work"/*.deb "$dist"/
ls -1 "$dist"/*.deb

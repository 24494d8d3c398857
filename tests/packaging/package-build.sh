#!/usr/bin/env bash
# Builds the packages from the test command's build tree (no second build) and
# checks them with lintian, into DIST for the installation test.
#   package-build.sh SOURCE_DIR BUILD_DIR DIST
set -euo pipefail
source_dir=$1 build_dir=$2 dist=$3

if ! command -v dpkg-buildpackage >/dev/null || ! command -v dh >/dev/null || ! command -v lintian >/dev/null; then
  echo "skipped: dpkg-buildpackage, debhelper or lintian is missing (scripts/install-deps.sh installs them)"
  exit 77
fi
rm -rf "$dist"
"$source_dir/scripts/package.sh" --prebuilt "$build_dir" --dist "$dist"

#!/usr/bin/env bash
# Installs what Kavindo needs to build and test on Debian 12. Safe to run again:
# it only calls apt-get when a package is missing.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config
  # Qt 6: Core and Sql for the core library, Widgets for the windows
  qt6-base-dev
  # tests
  googletest libgtest-dev
  # a CJK font, so that dialogs drawn offscreen in tests measure Chinese text
  fonts-wqy-microhei
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update -q
  apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
fi

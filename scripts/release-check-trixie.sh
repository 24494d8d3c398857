#!/usr/bin/env bash
# The release check on Debian 13 (trixie), from what is committed (a git
# archive of HEAD), in throwaway roots that owe nothing to this machine:
#   1. in a clean minimal trixie root: the build dependencies of debian/control,
#      the packages built, every header of src/ compiled alone (the
#      header_check target) and lintian of trixie with the failing levels of
#      scripts/package.sh;
#   2. in a second clean root: the packages installed with what they depend on,
#      `scan --check`, then `scan` started under Xvfb until `scan --status`
#      answers all_well; then the PC/SC reader package installed beside them.
# The pristine root (debootstrap --variant=minbase) is kept as a tarball in
# ~/.cache/kavindo and unpacked afresh for each root. Needs root (debootstrap,
# chroot, mounts) on Debian 12 or 13; installs debootstrap when it is missing.
# The Debian mirror is this machine's (KAVINDO_DEBIAN_MIRROR overrides it).
# Prints each phase's time at the end.
#   scripts/release-check-trixie.sh
set -euo pipefail
cd "$(dirname "$0")/.."
suite=trixie

if ((EUID != 0)); then
  echo "release-check: needs root (debootstrap, chroot and mounts)" >&2
  exit 1
fi

phase_times=()
phase() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@"
  phase_times+=("$(printf '%-44s %3d:%02d' "$name" $(((SECONDS - start) / 60)) $(((SECONDS - start) % 60)))")
}
print_phase_times() {
  echo
  echo "release check phase times:"
  printf '  %s\n' "${phase_times[@]}"
  printf '  %-44s %3d:%02d\n' "all" $((SECONDS / 60)) $((SECONDS % 60))
}

cache=${XDG_CACHE_HOME:-$HOME/.cache}/kavindo
pristine=$cache/$suite-minbase.tar
work=$(mktemp -d /var/tmp/kavindo-release-check.XXXXXX)
roots=()

# Whatever runs inside a root is ended, and its mounts undone, before the root
# is removed: removing a root whose /dev is still bound would remove the
# machine's own device files, so a root with a mount left is kept and named.
release_root() {
  local root=$1 pid link folder
  for pid in /proc/[0-9]*; do
    link=$(readlink "$pid/root" 2>/dev/null) || continue
    if [[ $link == "$root" ]]; then
      kill -KILL "${pid#/proc/}" 2>/dev/null || true
    fi
  done
  for folder in proc sys dev; do
    if mountpoint -q "$root/$folder"; then
      umount -R "$root/$folder" 2>/dev/null || umount -R -l "$root/$folder" || true
    fi
  done
}
cleanup() {
  local status=$? root kept=0
  for root in "${roots[@]}"; do
    release_root "$root"
  done
  if findmnt -rn -o TARGET | grep -q "^$work/"; then
    echo "release-check: mounts are left under $work; it is kept, unmount and remove it by hand" >&2
    kept=1
  fi
  ((kept)) || rm -rf --one-file-system "$work"
  print_phase_times
  return $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The mirror this machine installs Debian from: the archive whose release is
# this machine's own (not its security or updates suites).
debian_mirror() {
  if [[ -n ${KAVINDO_DEBIAN_MIRROR:-} ]]; then
    echo "$KAVINDO_DEBIAN_MIRROR"
    return
  fi
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  apt-cache policy | awk -v release="n=$codename," '
    /^ *[0-9]+ [a-z]+:\/\// { uri = $2 }
    /^ *release / && index($0, "o=Debian,") && index($0, release) && index($0, "l=Debian,") { print uri; exit }'
}

make_pristine_root() {
  [[ -s $pristine ]] && { echo "kept from an earlier run: $pristine"; return; }
  if ! command -v debootstrap >/dev/null; then
    apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends debootstrap
  fi
  local mirror root=$work/pristine
  # debootstrap mounts /proc and /sys in the root it makes.
  roots+=("$root")
  mirror=$(debian_mirror)
  [[ -n $mirror ]] || { echo "release-check: no Debian mirror in this machine's apt sources" >&2; exit 1; }
  echo "debootstrap from $mirror"
  nice debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 30 "$work/debootstrap.log" >&2; exit 1; }
  mkdir -p "$cache"
  tar -C "$root" -cf "$pristine.partial" . && mv "$pristine.partial" "$pristine"
  rm -rf --one-file-system "$root"
}

# A fresh copy of the pristine root at $work/NAME, with /proc, /sys and /dev of
# the machine, its name server, and no services started by packages.
new_root() {
  local root=$work/$1
  mkdir "$root"
  roots+=("$root")
  tar -C "$root" -xf "$pristine"
  mount -t proc proc "$root/proc"
  mount --rbind /sys "$root/sys" && mount --make-rslave "$root/sys"
  mount --rbind /dev "$root/dev" && mount --make-rslave "$root/dev"
  cp -L /etc/resolv.conf "$root/etc/resolv.conf"
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
}
in_root() {
  local root=$work/$1
  shift
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
apt_in_root() {
  local name=$1
  shift
  in_root "$name" apt-get -q -o DPkg::Options::=--force-unsafe-io "$@"
}

version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
source_dir=/build/kavindo-$version

build_dependencies() {
  new_root build
  mkdir -p "$work/build/build"
  git archive --format=tar --prefix="kavindo-$version/" HEAD | tar -C "$work/build/build" -xf -
  apt_in_root build update >/dev/null
  apt_in_root build install -y --no-install-recommends build-essential fakeroot lintian >/dev/null
  in_root build sh -c "cd $source_dir && apt-get -q -o DPkg::Options::=--force-unsafe-io build-dep -y ./" >/dev/null
}
build_packages() {
  in_root build sh -c "cd $source_dir && nice dpkg-buildpackage -us -uc -b -j$(nproc)" >"$work/package-build.log" 2>&1 ||
    { tail -n 60 "$work/package-build.log" >&2; exit 1; }
  grep -E '^dpkg-deb: building package' "$work/package-build.log"
}
# Every header compiled alone by trixie's compiler and Qt, in the tree the
# package build left: only the headers are compiled, the libraries are built.
check_headers() {
  in_root build sh -c "cd $source_dir && nice cmake --build obj-*/ --target header_check -- -k 0" >"$work/header-check.log" 2>&1 ||
    { grep -E -A12 '^FAILED' "$work/header-check.log" >&2; exit 1; }
}
run_lintian() {
  in_root build lintian --version
  in_root build lintian --fail-on error,warning "/build/kavindo_${version}_$arch.changes"
}

install_packages() {
  new_root install
  mkdir "$work/install/debs"
  cp "$work"/build/build/kavindo*_"$version"_*.deb "$work/install/debs/"
  apt_in_root install update >/dev/null
  # Xvfb and xauth only to run the program here; everything else comes from
  # the packages' own dependencies.
  apt_in_root install install -y --no-install-recommends \
    "/debs/kavindo_${version}_$arch.deb" "/debs/kavindo-simulator_${version}_$arch.deb" xvfb xauth >/dev/null
  in_root install dpkg-query -W kavindo kavindo-simulator
}
# What it says of the settings file, the libraries and the desktop; the value
# of every key it reads only when it fails.
check_settings() {
  in_root install scan --version
  in_root install scan --check >"$work/check.txt" 2>&1 || { cat "$work/check.txt" >&2; exit 1; }
  grep -v -E '^[A-Za-z]+\.[A-Za-z0-9]+ =( |$)' "$work/check.txt"
}
# The program as an operator runs it on a private X server, until its state
# says all is well (or 120 s pass); its log is shown if it does not get there.
run_until_all_well() {
  in_root install xvfb-run -a -s '-nolisten tcp -screen 0 1024x768x24' sh -c '
    export XDG_RUNTIME_DIR=$(mktemp -d) QT_QPA_PLATFORM=xcb
    scan >/tmp/scan.log 2>&1 &
    scan=$!
    for _ in $(seq 1 240); do
      if scan --status >/tmp/status.json 2>/dev/null; then
        cat /tmp/status.json
        kill $scan; wait $scan
        exit 0
      fi
      kill -0 $scan 2>/dev/null || break
      sleep 0.5
    done
    echo "scan --status did not answer all_well:" >&2
    cat /tmp/status.json /tmp/scan.log >&2
    kill $scan 2>/dev/null
    exit 1'
}
install_reader_package() {
  apt_in_root install install -y --no-install-recommends "/debs/kavindo-pcsc_${version}_$arch.deb" >/dev/null
  in_root install scan --check | grep -E '^reader'
}

echo "release check of $(git rev-parse --short HEAD) (kavindo $version) on Debian $suite"
phase "pristine root (debootstrap, once)" make_pristine_root
phase "build dependencies" build_dependencies
phase "package build" build_packages
phase "header check" check_headers
phase "lintian" run_lintian
phase "installation in a clean root" install_packages
phase "scan --check" check_settings
phase "scan under Xvfb until all_well" run_until_all_well
phase "the PC/SC reader package" install_reader_package
echo "release check passed"

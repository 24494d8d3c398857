#!/usr/bin/env bash
# Installs the packages on this machine, checks them from the installed files
# alone (settings, key file, libraries, the demo typing into a window under
# Xvfb, removal, reinstallation, purge) and purges them again however the test
# ends. Needs root; refuses to run where Kavindo is installed or configured.
#   package-install.sh SOURCE_DIR DIST KEY_RECEIVER
set -euo pipefail
source_dir=$1 dist=$2 key_receiver=$3

if ! command -v dpkg-buildpackage >/dev/null; then
  echo "skipped: dpkg-buildpackage is missing, so there are no packages to install"
  exit 77
fi
if ((EUID != 0)); then
  echo "skipped: installing the packages needs root"
  exit 77
fi

refuse() {
  echo "package-install: refusing to run: $1" >&2
  exit 1
}
debs=("$dist"/kavindo_*.deb "$dist"/kavindo-simulator_*.deb)
for deb in "${debs[@]}" "$dist"/kavindo-pcsc_*.deb; do
  [[ -f $deb ]] || refuse "$deb is missing (the PackageBuild test makes it)"
done
for package in kavindo kavindo-simulator kavindo-pcsc; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [[ -z $status || $status == not-installed ]] || refuse "$package is $status on this machine"
done
settings=/etc/kavindo
autostart_entry=/etc/xdg/autostart/Mervinto.desktop
[[ ! -e $settings ]] || refuse "$settings exists on this machine"
[[ ! -e $autostart_entry ]] || refuse "$autostart_entry exists on this machine"
group_existed=0
getent group kavindo >/dev/null && group_existed=1

work=$(mktemp -d)
chmod 755 "$work"
cleanup() {
  dpkg --purge kavindo-pcsc kavindo kavindo-simulator >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAILED: $what" >&2
    failures=$((failures + 1))
  fi
}
owner_and_mode() { [[ $(stat -c '%U:%G %a' "$1") == "$2" ]]; }
has_line() { grep -qxF -- "$2" "$1"; }
as_operator() { runuser -u nobody -g kavindo -- "$@"; }
as_other_user() { runuser -u nobody -- "$@"; }

echo "== install"
dpkg -i "${debs[@]}"
version=$(dpkg-query -W -f='${Version}' kavindo)
check "scan --version names the package's version" [ "$(/usr/bin/scan --version)" = "scan $version" ]
check "the settings file is the packaged default" cmp -s "$settings/DozeVO.Ini" /usr/share/kavindo/DozeVO.Ini
while read -r path expected; do
  check "$path is $expected" owner_and_mode "$path" "$expected"
done <<TABLE
$settings root:kavindo 2775
$settings/DozeVO.Ini root:kavindo 664
$settings/Kavindo.key root:kavindo 640
TABLE
check "the key file holds a scramble table" grep -Eq '^ScrambleTable = [0-9A-F]{12}$' "$settings/Kavindo.key"
check "a user outside the group cannot read the key file" bash -c '! runuser -u nobody -- cat "$0" >/dev/null 2>&1' "$settings/Kavindo.key"
check "a member of the group can read the key file" as_operator sh -c 'cat "$0" >/dev/null' "$settings/Kavindo.key"
key_sum=$(sha256sum <"$settings/Kavindo.key")

echo "== a member of the group changes the settings (replacing the file, as the settings dialog does)"
check "the change is written" as_operator sh -c \
  "cd $settings && umask 002 && sed 's/^IDType=1\$/IDType=4/' DozeVO.Ini >.DozeVO.Ini.edit && mv .DozeVO.Ini.edit DozeVO.Ini"
check "the changed file holds IDType=4" has_line "$settings/DozeVO.Ini" "IDType=4"

echo "== scan --check reads /etc/kavindo and finds its libraries"
(cd "$work" && env -u KAVINDO_SYSTEM_DIR /usr/bin/scan --check) >"$work/check.txt" 2>&1 || true
cat "$work/check.txt"
check "scan --check names the settings file" has_line "$work/check.txt" "settings file $settings/DozeVO.Ini"
check "scan --check shows the changed value" has_line "$work/check.txt" "AUTOINPUT.IDType = 4"
check "scan loads the web-service client from the private library folder" \
  grep -q '^web service: xCustStatusFunc' "$work/check.txt"

echo "== kavindo-demo types the demo cards into a window under Xvfb"
typed=$work/typed.txt
"$source_dir/scripts/with-xvfb.sh" bash -c '
  "$1" "$2" &
  receiver=$!
  for _ in $(seq 1 300); do [[ -e $2.ready ]] && break; sleep 0.1; done
  [[ -e $2.ready ]] || { echo "the receiving window did not get the focus" >&2; exit 1; }
  status=0
  /usr/bin/kavindo-demo --delay 0 || status=$?
  # A last key of its own: once it is in the file, so is everything typed before it.
  xdotool key numbersign
  for _ in $(seq 1 300); do [[ $(tail -c 1 "$2" 2>/dev/null) == "#" ]] && break; sleep 0.1; done
  kill "$receiver"
  exit "$status"' _ "$key_receiver" "$typed" || true
# The identifiers typed, without the shortcut that comes before each and the
# closing "#": the two holders of the demo database whose status is normal, not
# the holder lost in the database nor the card reported lost.
identifiers=$(sed 's/<[^>]*>//g; s/#$//' "$typed" 2>/dev/null | grep -v '^$' | tr '\n' ' ' || true)
check "the window received S2024001 and T1990007 (got: $identifiers)" [ "$identifiers" = "S2024001 T1990007 " ]

echo "== the PC/SC reader library installs beside the simulator and takes its place while installed"
dpkg -i "$dist"/kavindo-pcsc_*.deb
check "scan links the PC/SC library" [ "$(readlink -f /usr/lib/kavindo/libTrelmo.so)" = /usr/lib/kavindo/pcsc/libTrelmo.so ]
check "the simulated reader's library is kept aside" [ -f /usr/lib/kavindo/libTrelmo.so.simulator ]
(cd "$work" && env -u KAVINDO_SYSTEM_DIR /usr/bin/scan --check) >"$work/check-pcsc.txt" 2>&1 || true
check "scan --check names the PC/SC library" has_line "$work/check-pcsc.txt" "reader library: /usr/lib/kavindo/libTrelmo.so"
check "scan --check tells what the PC/SC library sees" grep -q '^reader: PC/SC, readers seen:' "$work/check-pcsc.txt"
dpkg -r kavindo-pcsc
check "removing it gives the simulated reader back" bash -c '[ -f "$0" ] && [ ! -L "$0" ]' /usr/lib/kavindo/libTrelmo.so
check "no diversion is left" bash -c '! dpkg-divert --list /usr/lib/kavindo/libTrelmo.so | grep -q kavindo-pcsc'

echo "== a second installation keeps the changed settings and the key"
dpkg -i "${debs[@]}"
check "the changed value survives reinstallation" has_line "$settings/DozeVO.Ini" "IDType=4"
check "the key file survives reinstallation" [ "$(sha256sum <"$settings/Kavindo.key")" = "$key_sum" ]

echo "== remove keeps the settings"
dpkg -r kavindo-simulator kavindo
check "the program is gone" [ ! -e /usr/bin/scan ]
check "the changed settings stay" has_line "$settings/DozeVO.Ini" "IDType=4"
check "the key file stays" [ -e "$settings/Kavindo.key" ]

echo "== purge removes what the package and its program created"
printf '[Desktop Entry]\nType=Application\nName=Kavindo\nExec=/usr/bin/scan\nTerminal=false\n' >"$autostart_entry"
dpkg -P kavindo-simulator kavindo
check "the settings folder is gone" [ ! -e "$settings" ]
check "the autostart entry is gone" [ ! -e "$autostart_entry" ]
check "the package's state folder is gone" [ ! -e /var/lib/kavindo ]
if ((!group_existed)); then
  check "the group made by the package is gone" bash -c '! getent group kavindo'
fi

((failures == 0)) || { echo "$failures check(s) failed" >&2; exit 1; }

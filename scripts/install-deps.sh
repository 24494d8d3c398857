#!/usr/bin/env bash
# Installs what Kavindo needs on Debian 12 or 13. Safe to run again: it only calls
# apt-get when a package is missing.
#   install-deps.sh [build|test|all]
# "build" is what compiling everything needs, "test" what only running the tests
# and the demo needs (the test command installs it while the first build runs),
# "all" (the default) both.
set -euo pipefail

build_packages=(
  g++ cmake ninja-build pkg-config
  # Qt 6: Core and Sql for the core library, Widgets for the windows
  qt6-base-dev
  # the tests' own programs talk to the X server directly
  libx11-dev
  # tests and benchmarks
  googletest libgtest-dev libbenchmark-dev
  # XTest key output, ALSA tones
  libxtst-dev libasound2-dev
  # key output on Wayland: the virtual-keyboard client (libwayland-dev, and
  # wayland-scanner from libwayland-bin for its protocol code), its keymap
  # (libxkbcommon-dev); xdg-shell's protocol description, which the layer
  # shell's refers to (wayland-protocols)
  libwayland-dev libwayland-bin libxkbcommon-dev wayland-protocols
  # Sorvane, the web-service client: HTTP and XML
  libcurl4-openssl-dev libexpat1-dev
  # identity database over ODBC; the demo's SQLite identity database, which the
  # build makes (sqlite3)
  unixodbc-dev sqlite3
  # the charging-software monitor: the other program's controls over AT-SPI, its
  # button presses from XInput2
  libatspi2.0-dev libxi-dev
  # the reader library over PC/SC (pcsc-lite)
  libpcsclite-dev
  # the monitor's helper for Windows charging programs under Wine (a Windows
  # program and its hook library), and the tests' own Windows charging program;
  # 64-bit and 32-bit, as a hook library loads only into a program of its word size
  gcc-mingw-w64-x86-64 gcc-mingw-w64-i686
)

test_packages=(
  # Chinese texts of the information window and the message tip
  fonts-wqy-microhei
  # tests of the windows on a private X server, with a window manager, a tray
  # host and a driver for the program's message boxes; screenshots of the demo
  xvfb openbox trayer xdotool x11-utils imagemagick
  # a keyboard layout switch for the end-to-end typing test
  x11-xkb-utils
  # the Wayland typing tests: a headless sway as the compositor and Qt's Wayland
  # platform for the window that receives the keys
  sway qt6-wayland
  # XWayland in that sway, for the tests of our windows where it runs, and
  # xhost to let root's tests in when sway (and so XWayland) runs as nobody
  xwayland x11-xserver-utils
  # the desktop portal's key output; its test runs the real portal service with
  # a remote desktop backend of its own, written with the Python D-Bus and GLib
  # bindings. The kernel virtual keyboard looks characters up through xkbcommon
  xdg-desktop-portal python3-dbus python3-gi
  # Sorvane's tests: a SOAP service that is not ours, clang's libFuzzer
  python3-spyne clang libclang-rt-dev
  # identity database over ODBC: Qt's ODBC driver, FreeTDS for SQL Server, and the two
  # engines the tests and the demo run against (SQLite embedded, a throwaway PostgreSQL)
  unixodbc libqt6sql6-odbc tdsodbc odbc-postgresql libsqliteodbc postgresql
  # the reader records checked in their 32-bit layout
  gcc-multilib
  # the monitor's tests: a session bus and clicks with xdotool, and real programs
  # nobody here wrote to watch: zenity and yad (GTK 3), kdialog (Qt 5); Wine
  # (64-bit: wine64) for the monitor's helper and the tests' own Windows
  # charging program
  at-spi2-core dbus zenity yad kdialog wine wine64
  # and two web browsers showing the tests' charging page; the switch that has
  # them show web pages on the accessibility bus is set with gdbus
  firefox-esr chromium libglib2.0-bin
  # the reader library's tests run a pcscd of their own with vsmartcard's
  # virtual reader (vpcd), whose virtual cards are Python programs
  pcscd vsmartcard-vpcd
  # the log-in tests ping the dialog's window from outside, as a window manager
  # does, to see that it answers while the staff database does not
  python3-xlib
  # the Debian packages: building and checking them, and what they need at run
  # time beyond the above when the package test installs them
  debhelper dpkg-dev fakeroot lintian adduser
)

case ${1:-all} in
  build) packages=("${build_packages[@]}") ;;
  test) packages=("${test_packages[@]}") ;;
  all) packages=("${build_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "usage: $0 [build|test|all]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update -q
  # Without a sync of every unpacked file (which only matters should the
  # machine fail while it installs) a fresh machine installs in about half the
  # time.
  apt-get -o DPkg::Lock::Timeout=600 -o DPkg::Options::=--force-unsafe-io \
    install -y -q --no-install-recommends "${missing[@]}"
fi

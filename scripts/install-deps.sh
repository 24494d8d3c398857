#!/usr/bin/env bash
# Installs what Kavindo needs to build and test on Debian 12. Safe to run again:
# it only calls apt-get when a package is missing.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config
  # Qt 6: Core and Sql for the core library, Widgets for the windows
  qt6-base-dev
  # Chinese texts of the information window and the message tip
  fonts-wqy-microhei
  # tests of the windows on a private X server, with a window manager, a tray
  # host and a driver for the program's message boxes; screenshots of the demo
  xvfb libx11-dev openbox trayer xdotool x11-utils imagemagick
  # tests
  googletest libgtest-dev
  # card reading and output: XTest key output, ALSA tones, Xvfb and a keyboard
  # layout switch for the end-to-end typing test, benchmarks
  libxtst-dev libasound2-dev x11-xkb-utils libbenchmark-dev
  # key output on Wayland: the virtual-keyboard client (libwayland-dev, and
  # wayland-scanner from libwayland-bin for its protocol code), its keymap
  # (libxkbcommon-dev); the typing tests: a headless sway as the compositor
  # and Qt's Wayland platform for the window that receives the keys
  libwayland-dev libwayland-bin libxkbcommon-dev sway qt6-wayland
  # xdg-shell's protocol description, which the layer shell's refers to
  wayland-protocols
  # XWayland in that sway, for the tests of our windows where it runs, and
  # xhost to let root's tests in when sway (and so XWayland) runs as nobody
  xwayland x11-xserver-utils
  # the desktop portal's key output; its test runs the real portal service with
  # a remote desktop backend of its own, written with the Python D-Bus and GLib
  # bindings. The kernel virtual keyboard looks characters up through xkbcommon
  xdg-desktop-portal python3-dbus python3-gi
  # Sorvane, the web-service client: HTTP and XML; its tests: a SOAP service
  # that is not ours, clang's libFuzzer, Google Benchmark
  libcurl4-openssl-dev libexpat1-dev python3-spyne clang libclang-rt-14-dev
  # identity database over ODBC: Qt's ODBC driver, FreeTDS for SQL Server, and the two
  # engines the tests and the demo run against (SQLite embedded, a throwaway PostgreSQL)
  unixodbc unixodbc-dev libqt6sql6-odbc tdsodbc odbc-postgresql libsqliteodbc postgresql sqlite3
  # the reader records checked in their 32-bit layout
  gcc-multilib
  # the charging-software monitor: the other program's controls over AT-SPI, its
  # button presses from XInput2; its tests: a session bus and clicks with xdotool,
  # and real programs nobody here wrote to watch: zenity and yad (GTK 3), kdialog (Qt 5)
  libatspi2.0-dev libxi-dev at-spi2-core dbus xdotool zenity yad kdialog
  # Windows charging programs under Wine: the monitor's helper there (a Windows
  # program and its hook library) and the tests' own Windows charging program
  # are built with mingw-w64; the tests run them under Wine (64-bit: wine64)
  gcc-mingw-w64-x86-64 wine wine64
  # the reader library over PC/SC (pcsc-lite); its tests run a pcscd of their own
  # with vsmartcard's virtual reader (vpcd), whose virtual cards are Python programs
  libpcsclite-dev pcscd vsmartcard-vpcd
  # the log-in tests ping the dialog's window from outside, as a window manager
  # does, to see that it answers while the staff database does not
  python3-xlib
  # the Debian packages: building and checking them, and what they need at run
  # time beyond the above when the package test installs them
  debhelper dpkg-dev fakeroot lintian adduser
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

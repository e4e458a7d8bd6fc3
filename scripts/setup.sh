#!/usr/bin/env bash
# Installs every Debian package the builds and all tests need. Safe to run again.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  exec sudo "$0" "$@"
fi
export DEBIAN_FRONTEND=noninteractive

packages=(
  cmake ninja-build g++ clang clang-format libclang-rt-14-dev pkg-config dpkg-dev
  libbox2d-dev libgtest-dev libgmock-dev googletest libbenchmark-dev libpng-dev
  g++-mingw-w64-i686 gcc-mingw-w64-i686 g++-mingw-w64-x86-64 gcc-mingw-w64-x86-64 mingw-w64-tools
  lld file wine wine32:i386 wine64 xvfb xdotool x11-utils imagemagick python3 python3-xlib
  # The release packages and what Debian's tools say of them: the Windows installer, lintian,
  # the AppStream and desktop entry checks, the manual page.
  nsis lintian appstream desktop-file-utils man-db
  # The native X11 program, and its end-to-end tests' compositor, window manager and bus.
  libx11-dev libxext-dev libxfixes-dev libxrandr-dev libgtk-3-dev libayatana-appindicator3-dev libasound2-dev
  xcompmgr openbox trayer dbus python3-dbus python3-gi
  # Monitors of their own for the 32-bit Wine (it reads them through Xinerama), set by xrandr.
  libxinerama1:i386 x11-xserver-utils
  # The system calls of a save, which show that it reaches the disk in order.
  strace
  # The Wayland shell (its protocol code is generated from wayland-protocols and the wlroots
  # source package), and its end-to-end tests' headless sway, pictures and keys.
  libwayland-dev libwayland-bin wayland-protocols nlohmann-json3-dev sway grim wtype
)

# Source packages (the Windows build compiles Box2D from Debian's sources): mirror the
# machine's own binary entries as deb-src, so no archive host is written down here.
add_source_entries() {
  local src=/etc/apt/sources.list.d/debian.sources
  local out=/etc/apt/sources.list.d/klotterin-deb-src.sources
  [ -f "$out" ] && return 1
  if [ -f "$src" ]; then
    sed 's/^Types: deb$/Types: deb-src/' "$src" >"$out"
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >/etc/apt/sources.list.d/klotterin-deb-src.list
  fi
  return 0
}

missing() {
  local p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || return 0
  done
  return 1
}

need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  need_update=1
fi
add_source_entries && need_update=1
# The Windows build runs 'apt-get source box2d', which needs the source index.
apt-cache showsrc box2d 2>/dev/null | grep -q '^Package: box2d' || need_update=1
if missing; then need_update=1; fi

if [ "$need_update" -eq 1 ]; then
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${packages[@]}"
fi

#!/usr/bin/env bash
# Builds what is missing and starts Klotterin on this display: the native klotterin (the
# release build; on a Wayland compositor with the layer shell, such as sway, it runs as a
# Wayland program, else on X11), or with --windows Klotterin.exe under Wine. Without a display
# it runs the headless driver instead and says where its picture went; arguments are handed
# to the headless driver (see klotterin_headless --help).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || return 0
    done
    return 1
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display (neither DISPLAY nor WAYLAND_DISPLAY is set): running the headless" \
        "driver instead of the window."
    if need cmake ninja g++; then
        scripts/setup.sh
    fi
    driver=build/linux/klotterin_headless
    if [ ! -x "$driver" ]; then
        [ -f build/linux/build.ninja ] || cmake --preset linux
        cmake --build --preset linux --target klotterin_headless -j 6
    fi
    picture="$root/build/klotterin.png"
    "$driver" --out "$picture" "$@"
    echo "The frame after the run is in $picture"
    exit 0
fi

if [ "${1:-}" != "--windows" ]; then
    if need cmake ninja g++ pkg-config ||
        ! pkg-config --exists x11 xext xfixes xrandr gtk+-3.0 ayatana-appindicator3-0.1 alsa \
            wayland-client wayland-protocols nlohmann_json; then
        scripts/setup.sh
    fi
    [ -f build/release/build.ninja ] || cmake --preset release
    cmake --build --preset release -j 6
    if [ -n "${WAYLAND_DISPLAY:-}" ]; then
        ending="the tray menu's Exit or Ctrl+C here end it; Esc does only on X11"
    else
        ending="Esc ends it"
    fi
    echo "Starting klotterin ($ending; the tray icon has the menu)." \
        "Scene file: ${XDG_DATA_HOME:-$HOME/.local/share}/Klotterin/gamestate.klot"
    exec build/release/klotterin
fi

if need cmake ninja i686-w64-mingw32-g++-posix wine; then
    scripts/setup.sh
fi
exe=build/windows/Klotterin.exe
[ -f build/windows/build.ninja ] || cmake --preset windows
cmake --build --preset windows --target Klotterin -j 6

# Wine has no per-user program-data folder, so the program keeps its scene in the working
# directory: one of its own, so that the scene of the last run comes back.
scenes="${XDG_DATA_HOME:-$HOME/.local/share}/Klotterin"
mkdir -p "$scenes"
echo "Starting Klotterin (Esc ends it; the tray icon has the menu). Scene file: $scenes/gamestate.klot"
cd "$scenes"
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$root/$exe"

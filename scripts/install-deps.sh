#!/usr/bin/env bash
# Installs the Debian packages the game, its tests and its benchmarks need,
# only those still missing. Runs as root or through sudo.
set -euo pipefail

packages=(
    cmake ninja-build g++ clang clang-format pkg-config
    qt6-base-dev qt6-base-private-dev qt6-qpa-plugins qt6-multimedia-dev libgl-dev libxkbcommon-dev libfontconfig-dev
    fonts-liberation2
    libgtest-dev libgmock-dev libbenchmark-dev libxcb-damage0-dev
    xvfb xauth xdotool x11-apps x11-utils x11-xserver-utils imagemagick
    pulseaudio pulseaudio-utils sox
    libxcb1-dev openbox tint2 wmctrl weston qt6-wayland
    mutter kwin-x11 kwin-wayland sway xwayland dbus xterm
    wayland-protocols libwayland-dev libwayland-bin
    pipewire wireplumber pipewire-pulse
    desktop-file-utils appstream lintian dpkg-dev file librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "missing packages: ${missing[*]}; run as root or install sudo" >&2; exit 1; }
    sudo=(sudo)
fi
echo "installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"

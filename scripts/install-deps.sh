#!/usr/bin/env bash
# Installs from Debian's packages what building, running and testing SPINDL
# needs, and only what is missing. Run as root or as a user with sudo.
# Usage: scripts/install-deps.sh [run|test|screenshot|bench|package]   (default: test)
set -euo pipefail

purpose=${1:-test}
packages=(cmake make g++ qt6-base-dev libgl-dev libx11-dev fonts-dejavu-core libsndfile1-dev libpulse-dev libudev-dev
          pkg-config nettle-dev nlohmann-json3-dev)
case "$purpose" in
  run) ;;
  # The window-backed tests: a virtual X server, a window manager, xdotool
  # for the user's input, ImageMagick's import for screenshots; a private
  # PulseAudio server and session bus.
  test) packages+=(libgtest-dev clang clang-format libclang-rt-14-dev desktop-file-utils appstream groff-base dbus pulseaudio
                   pulseaudio-utils xvfb openbox xdotool imagemagick) ;;
  screenshot) packages+=(xvfb xauth xdotool imagemagick) ;;
  bench) packages+=(xvfb xdotool valgrind dbus pulseaudio pulseaudio-utils mpv) ;;
  # The Debian package: its build with the tests it runs, lintian, its
  # installed tests (autopkgtest), and a run of the installed player under a
  # virtual X server and a session bus.
  package) packages+=(debhelper dpkg-dev fakeroot lintian autopkgtest libgtest-dev desktop-file-utils appstream groff-base
                      xvfb xdotool dbus) ;;
  *) echo "usage: $0 [run|test|screenshot|bench|package]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"

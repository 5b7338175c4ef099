#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that building, running and testing need, when any is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  googletest libgtest-dev libbenchmark-dev libpugixml-dev libcli11-dev nlohmann-json3-dev
  libwxgtk3.2-dev xvfb xauth x11-utils xdotool imagemagick
  libopenmpi-dev openmpi-bin
  libsmf-dev midicsv libfluidsynth-dev libasound2-dev fluid-soundfont-gm librsvg2-bin
  clang libclang-rt-14-dev clang-format doxygen
  pybind11-dev python3-pybind11 python3-dev python3-pytest python3-numpy python3-deap python3-matplotlib
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null

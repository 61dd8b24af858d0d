#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, when they are missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev zlib1g-dev
  console-setup-linux
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  libvips-dev libvips-tools libcfitsio-dev
  xvfb xdotool x11-apps imagemagick python3-pil python3-numpy python3-astropy
  libopenjp2-tools libtiff-tools strace
  wcslib-dev liberfa-dev libcfitsio-bin stress-ng
  python3-sunpy python3-pandas python3-matplotlib python3-pytest python3-dask python3-distributed
  python3-scipy python3-skimage
  pybind11-dev python3-pybind11 python3-dev python3-setuptools python3-pip python3-wheel
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
# Another apt or dpkg at work (an automatic update, say) holds the package lock: wait for it to
# finish, up to five minutes, rather than give up at once.
wait_for_lock=(-o DPkg::Lock::Timeout=300)
echo "Installing: ${missing[*]}"
$sudo apt-get "${wait_for_lock[@]}" update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait_for_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"

#!/bin/sh
# Installs the Debian packages that are missing, then configures and builds.
set -eu
cd "$(dirname "$0")/.."

# Linux build and its tests
packages="cmake g++ libfltk1.3-dev fonts-dejavu-core libgtest-dev libx11-dev libxtst-dev xvfb xauth"
# Windows builds (32-bit product, 64-bit for Wine), their icon and checks
packages="$packages g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 librsvg2-bin python3 python3-pefile"
packages="$packages wine wine64 fonts-wine"
# Installing and packaging, and their checks
packages="$packages zlib1g-dev desktop-file-utils appstream lintian dpkg-dev file"
# Memory checks and fuzzing
packages="$packages valgrind clang libclang-rt-14-dev"

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing:$missing"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $missing
fi

for preset in linux win32 win64 asan fuzz; do
  cmake --preset "$preset"
  cmake --build --preset "$preset"
done

#!/bin/sh
# Installs the Debian packages that are missing, then configures and builds.
set -eu
cd "$(dirname "$0")/.."

packages="cmake g++ libfltk1.3-dev fonts-dejavu-core libgtest-dev libx11-dev libxtst-dev xvfb"

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing:$missing"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends $missing
fi

cmake --preset linux
cmake --build --preset linux

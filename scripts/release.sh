#!/bin/sh
# Builds the release into one folder, with the checksums of what is in it:
#   tsvetolov_VERSION_amd64.deb             the Linux package
#   tsvetolov-VERSION-windows-i686.zip      the 32-bit product, with README.txt
#   windows-i686/tsvetolov.exe              the 32-bit product itself
#   windows-x86_64/tsvetolov.exe            the 64-bit twin
#   */tsvetolov.debug                       the symbols of each executable
#   SHA256SUMS
# From one commit the same bytes come out, wherever and whenever it is built.
#   release.sh [--no-build] [OUT]   OUT is build/release unless given;
#   --no-build packages the trees as they are built already.
set -eu
cd "$(dirname "$0")/.."
build=yes
if [ "${1:-}" = --no-build ]; then
  build=no
  shift
fi
out=$(realpath -m "${1:-build/release}")

if [ $build = yes ]; then
  for preset in linux win32 win64; do
    if [ -f "build/$preset/CMakeCache.txt" ]; then
      cmake --preset "$preset" >/dev/null
    else
      cmake --preset "$preset" -DBUILD_TESTING=OFF >/dev/null
    fi
    cmake --build --preset "$preset" >/dev/null
  done
fi

rm -rf "$out"
mkdir -p "$out/linux-amd64" "$out/windows-i686" "$out/windows-x86_64"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd build/linux && cpack -G DEB -B "$scratch/deb" >/dev/null)
(cd build/win32 && cpack -G ZIP -B "$scratch/zip" >/dev/null)
cp "$scratch"/deb/*.deb "$scratch"/zip/*.zip "$out/"
cp build/linux/tsvetolov.debug "$out/linux-amd64/"
cp build/win32/tsvetolov.exe build/win32/tsvetolov.debug "$out/windows-i686/"
cp build/win64/tsvetolov.exe build/win64/tsvetolov.debug "$out/windows-x86_64/"
(cd "$out" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum > SHA256SUMS)
cat "$out/SHA256SUMS"

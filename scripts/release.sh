#!/bin/sh
# Builds the release into one folder, with the checksums of what is in it:
#   tsvetolov_VERSION_amd64.deb             the Debian package (dpkg-buildpackage)
#   tsvetolov-dbgsym_VERSION_amd64.deb      its symbols
#   tsvetolov-VERSION-windows-i686.zip      the 32-bit product, with README.txt
#   windows-i686/tsvetolov.exe              the 32-bit product itself
#   windows-x86_64/tsvetolov.exe            the 64-bit twin
#   windows-*/tsvetolov.debug               the symbols of each executable
#   SHA256SUMS
# From one commit the same bytes come out, wherever and whenever it is
# built, whatever the builder's time zone, locale and umask.
#   release.sh [--no-build] [OUT]   OUT is build/release unless given;
#   --no-build takes the Windows trees as they are built already.
set -eu
umask 022
cd "$(dirname "$0")/.."
build=yes
if [ "${1:-}" = --no-build ]; then
  build=no
  shift
fi
out=$(realpath -m "${1:-build/release}")

if [ $build = yes ]; then
  for preset in win32 win64; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" >/dev/null
  done
fi
# One time for every artefact: the one the Windows trees were made with.
SOURCE_DATE_EPOCH=$(cat build/win32/source_date_epoch)
[ "$(cat build/win64/source_date_epoch)" = "$SOURCE_DATE_EPOCH" ] || {
  echo "build/win32 and build/win64 were configured at different times" >&2
  exit 1
}
export SOURCE_DATE_EPOCH

# The Debian package, from a copy of the sources as this tree has them.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
scripts/copy_sources.sh . "$scratch/tsvetolov"
(cd "$scratch/tsvetolov" && dpkg-buildpackage -us -uc -b) >"$scratch/deb.log" 2>&1 || {
  cat "$scratch/deb.log" >&2
  exit 1
}

rm -rf "$out"
mkdir -p "$out/windows-i686" "$out/windows-x86_64"
install -m 644 "$scratch"/*.deb build/win32/tsvetolov-*-windows-*.zip "$out/"
install -m 644 build/win32/tsvetolov.debug "$out/windows-i686/"
install -m 755 build/win32/tsvetolov.exe "$out/windows-i686/"
install -m 644 build/win64/tsvetolov.debug "$out/windows-x86_64/"
install -m 755 build/win64/tsvetolov.exe "$out/windows-x86_64/"
(cd "$out" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | LC_ALL=C sort | xargs sha256sum > SHA256SUMS)
chmod 644 "$out/SHA256SUMS"
cat "$out/SHA256SUMS"

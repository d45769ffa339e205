#!/bin/sh
# The release is the same, byte for byte, when a copy of the same sources is
# built elsewhere and later: this tree's build is packaged as it stands, a
# copy of its sources is built from nothing in another folder, and the two
# releases are compared. Where they differ, diffoscope shows how.
#   reproducible_check.sh SOURCE_DIR
set -eu
src=$(realpath "$1")
scratch=$(mktemp -d /tmp/tsvetolov-second-copy.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# The second copy takes the time this tree's builds were configured with,
# which must be one time for the three of them.
SOURCE_DATE_EPOCH=$(cat "$src/build/linux/source_date_epoch")
for tree in win32 win64; do
  [ "$(cat "$src/build/$tree/source_date_epoch" 2>/dev/null)" = "$SOURCE_DATE_EPOCH" ] || {
    echo "FAILED: build/$tree and build/linux were configured at different times (scripts/setup.sh configures both)"
    exit 1
  }
done
export SOURCE_DATE_EPOCH

"$src/scripts/release.sh" --no-build "$scratch/first" >/dev/null 2>&1
(cd "$scratch/first" && sha256sum --quiet -c SHA256SUMS) || { echo "FAILED: SHA256SUMS does not match"; exit 1; }

# The sources as this tree has them, committed or not, without its builds.
mkdir "$scratch/copy"
git -C "$src" ls-files -z --cached --others --exclude-standard | (cd "$src" && xargs -0 tar -cf -) |
  tar -xf - -C "$scratch/copy"
echo "Building a second copy in $scratch/copy"
"$scratch/copy/scripts/release.sh" "$scratch/second" >"$scratch/build.log" 2>&1 || {
  cat "$scratch/build.log"; echo "FAILED: the second copy did not build"; exit 1; }

status=0
for f in $(cd "$scratch/first" && find . -type f | LC_ALL=C sort); do
  if cmp -s "$scratch/first/$f" "$scratch/second/$f"; then
    echo "same    $f"
  else
    echo "FAILED  $f differs"
    status=1
    diffoscope --text - "$scratch/first/$f" "$scratch/second/$f" 2>&1 | head -n 120
  fi
done
exit $status

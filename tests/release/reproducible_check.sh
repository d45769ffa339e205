#!/bin/sh
# The release is the same, byte for byte, when a copy of the same sources is
# built elsewhere and later, by someone else's settings: this tree's build
# is packaged as it stands, a copy of its sources is built from nothing in
# another folder with another time zone, locale and umask, and the two
# releases are compared, modes too. Where they differ, diffoscope shows how.
#   reproducible_check.sh SOURCE_DIR
set -eu
src=$(realpath "$1")
scratch=$(mktemp -d /tmp/tsvetolov-second-copy.XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# The second copy takes the time this tree's builds were configured with.
SOURCE_DATE_EPOCH=$(cat "$src/build/win32/source_date_epoch")
export SOURCE_DATE_EPOCH

"$src/scripts/release.sh" --no-build "$scratch/first" >/dev/null 2>&1
(cd "$scratch/first" && sha256sum --quiet -c SHA256SUMS) || { echo "FAILED: SHA256SUMS does not match"; exit 1; }

# The sources as this tree has them, committed or not, without its builds.
"$src/scripts/copy_sources.sh" "$src" "$scratch/copy"
echo "Building a second copy in $scratch/copy"
(umask 077 && TZ=Asia/Vladivostok LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 \
  "$scratch/copy/scripts/release.sh" "$scratch/second") >"$scratch/build.log" 2>&1 || {
  cat "$scratch/build.log"; echo "FAILED: the second copy did not build"; exit 1; }

status=0
for f in $(cd "$scratch/first" && find . -type f | LC_ALL=C sort); do
  first_mode=$(stat -c %a "$scratch/first/$f") second_mode=$(stat -c %a "$scratch/second/$f")
  if [ "$first_mode" != "$second_mode" ]; then
    echo "FAILED  $f has mode $first_mode in one, $second_mode in the other"
    status=1
  elif cmp -s "$scratch/first/$f" "$scratch/second/$f"; then
    echo "same    $f"
  else
    echo "FAILED  $f differs"
    status=1
    diffoscope --text - "$scratch/first/$f" "$scratch/second/$f" 2>&1 | head -n 120
  fi
done
exit $status

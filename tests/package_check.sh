#!/bin/sh
# The installed tree, the .deb and the Windows zip.
#   package_check.sh install|deb|zip BUILD_DIR [E2E_TESTS | WIN32_BUILD_DIR]
set -eu
what=$1
build=$2
id=org.tsvetolov.tsvetolov
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAILED: $*"; exit 1; }
has() { [ -f "$1" ] || fail "missing $1"; echo "ok      $1"; }

case "$what" in
  install)
    cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
    p=$scratch/prefix
    has "$p/bin/tsvetolov"
    has "$p/share/applications/$id.desktop"
    has "$p/share/metainfo/$id.metainfo.xml"
    has "$p/share/icons/hicolor/scalable/apps/$id.svg"
    for size in 32 48 64 128 256; do
      f=$p/share/icons/hicolor/${size}x${size}/apps/$id.png
      has "$f"
      # The PNG header holds width and height at bytes 16 to 23.
      [ "$(od -An -tu4 --endian=big -j16 -N8 "$f" | tr -s ' ')" = " $size $size" ] || fail "$f is not $size x $size"
    done
    desktop-file-validate "$p/share/applications/$id.desktop"
    appstreamcli validate --no-net --pedantic "$p/share/metainfo/$id.metainfo.xml"
    grep -qx "Name=Цветолов" "$p/share/applications/$id.desktop" || fail "the entry is not named Цветолов"
    grep -qx "Categories=Game;" "$p/share/applications/$id.desktop" || fail "the entry is not among the games"
    ;;
  deb)
    e2e=$3
    (cd "$build" && cpack -G DEB -B "$scratch/out" >/dev/null)
    deb=$(ls "$scratch"/out/*.deb)
    contents=$(dpkg-deb -c "$deb")
    for f in usr/bin/tsvetolov usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
             usr/share/icons/hicolor/48x48/apps/$id.png usr/share/icons/hicolor/scalable/apps/$id.svg; do
      echo "$contents" | grep -q " \./$f\$" || fail "$f is not in the package"
      echo "ok      package has $f"
    done
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    # The libraries it links against, found by dpkg-shlibdeps; FLTK is
    # inside the program.
    case "$depends" in *libx11-6*) ;; *) fail "no dependency on the X library" ;; esac
    case "$depends" in *libfltk*) fail "a dependency on FLTK's shared library" ;; esac
    case "$depends" in *fonts-dejavu-core*) ;; *) fail "no dependency on the font package" ;; esac
    # Not a tag, down to the informational ones: hardening, stripping and
    # the rest.
    lintian -I --fail-on error,warning,info "$deb"
    echo "ok      lintian -I has nothing to say"
    dpkg -x "$deb" "$scratch/root"
    program=$scratch/root/usr/bin/tsvetolov
    # Hardened as Debian builds: every check decided. Control flow
    # protection is not asked for: it holds only when every object in the
    # process has it, and Debian 12 builds neither FLTK nor libstdc++ or
    # libX11 with it.
    hardening-check --nocfprotection "$program"
    # Stripped, with its symbols apart: the debug file beside the build
    # has the packaged program's build ID, and the program links to it.
    build_id() { readelf -n "$1" | sed -n 's/^ *Build ID: //p'; }
    id=$(build_id "$program")
    [ -n "$id" ] && [ "$id" = "$(build_id "$build/tsvetolov.debug")" ] ||
      fail "the packaged program and tsvetolov.debug do not have one build ID"
    readelf -S "$program" | grep -q '\.symtab\|\.debug_' && fail "the packaged program has symbols"
    [ "$(readelf -p .gnu_debuglink "$program" | sed -n 's/^ *\[ *0\] *//p')" = tsvetolov.debug ] ||
      fail "the packaged program does not link to tsvetolov.debug"
    echo "ok      stripped, its symbols in tsvetolov.debug (build ID $id)"
    # Installed into a scratch root, the program starts and shows its window.
    "$e2e" --gtest_filter=Program.StartsWithAnEmptyMoveTextAndFourWhiteCirclesOutlinedInBlack -- "$program"
    ;;
  zip)
    win32=$3
    (cd "$win32" && cpack -G ZIP -B "$scratch/out" >/dev/null)
    zip=$(ls "$scratch"/out/*.zip)
    names=$(/usr/bin/python3 -c 'import sys, zipfile; print(" ".join(sorted(zipfile.ZipFile(sys.argv[1]).namelist())))' "$zip")
    [ "$names" = "README.txt tsvetolov.exe" ] || fail "the zip holds: $names"
    echo "ok      $zip holds $names"
    ;;
  *)
    fail "unknown check $what"
    ;;
esac

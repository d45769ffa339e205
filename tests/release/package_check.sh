#!/bin/sh
# The installed tree, the .deb and the Windows zip.
#   package_check.sh install BUILD_DIR
#   package_check.sh deb SOURCE_DIR E2E_TESTS DEB_OUT
#   package_check.sh root DEB E2E_TESTS ROOT_DIR
#   package_check.sh zip BUILD_DIR WIN32_BUILD_DIR
set -eu
what=$1
build=$2
id=org.tsvetolov.tsvetolov
scratch=$(mktemp -d)
# Not across a mount, should one outlive its namespace.
trap 'rm -rf --one-file-system "$scratch"' EXIT
trap 'exit 1' HUP INT TERM

fail() { echo "FAILED: $*"; exit 1; }
has() { [ -f "$1" ] || fail "missing $1"; echo "ok      $1"; }

case "$what" in
  install)
    cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
    p=$scratch/prefix
    has "$p/games/tsvetolov"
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
    grep -q "^Exec=/.*/games/tsvetolov$" "$p/share/applications/$id.desktop" || fail "the entry does not start the game"
    ;;
  deb)
    # The Debian source package, built by dpkg-buildpackage from a copy of
    # the sources as this tree has them, committed or not. The .deb is
    # left at DEB_OUT for the check in a minimal root once it has passed
    # the checks of its own, so that no earlier build is taken for it.
    src=$2 e2e=$3 out=$4
    rm -f "$out"
    "$src/scripts/copy_sources.sh" "$src" "$scratch/tsvetolov"
    (cd "$scratch/tsvetolov" && dpkg-buildpackage -us -uc) >"$scratch/build.log" 2>&1 ||
      { tail -n 40 "$scratch/build.log"; fail "dpkg-buildpackage did not build the package"; }
    version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
    deb=$scratch/tsvetolov_${version}_amd64.deb
    dbgsym=$scratch/tsvetolov-dbgsym_${version}_amd64.deb
    has "$deb"
    has "$dbgsym"
    # Not a tag on the source or the binaries, down to the pedantic ones.
    tags=$(lintian -I --pedantic "$scratch/tsvetolov_${version}_amd64.changes" 2>&1 |
      grep -v -e '^running with root privileges' || true)
    [ -z "$tags" ] || { echo "$tags"; fail "lintian has something to say"; }
    echo "ok      lintian -I --pedantic has nothing to say of the source and binary packages"
    contents=$(dpkg-deb -c "$deb")
    for f in usr/games/tsvetolov usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
             usr/share/icons/hicolor/48x48/apps/$id.png usr/share/icons/hicolor/scalable/apps/$id.svg \
             usr/share/man/man6/tsvetolov.6.gz usr/share/doc/tsvetolov/copyright; do
      echo "$contents" | grep -q " \./$f\$" || fail "$f is not in the package"
      echo "ok      package has $f"
    done
    [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the section is not games"
    depends=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $depends"
    # The libraries it links against, found by dpkg-shlibdeps, and what
    # none of them names: Qt's X11 platform plugin, which Qt loads at start,
    # and the faces.
    for dependency in libqt6widgets6 libx11-6 qt6-qpa-plugins fonts-dejavu-core; do
      case "$depends" in *"$dependency"*) ;; *) fail "no dependency on $dependency" ;; esac
    done
    echo "ok      Depends names Qt's widgets, X, the X11 platform plugin and the faces"
    [ -z "$(dpkg-deb -f "$deb" Static-Built-Using)" ] || fail "Static-Built-Using, with nothing linked in statically"
    dpkg -x "$deb" "$scratch/root"
    dpkg -x "$dbgsym" "$scratch/root"
    program=$scratch/root/usr/games/tsvetolov
    # Hardened as Debian builds: every check decided. Control flow
    # protection is not asked for: it holds only when every object in the
    # process has it, and Debian 12 builds neither Qt nor libstdc++ or
    # libX11 with it.
    hardening-check --nocfprotection "$program"
    # Stripped, its symbols in -dbgsym under its build ID, every one of
    # its compile units hardened.
    build_id=$(readelf -n "$program" | sed -n 's/^ *Build ID: //p')
    symbols=$scratch/root/usr/lib/debug/.build-id/$(echo "$build_id" | cut -c1-2)/$(echo "$build_id" | cut -c3-).debug
    has "$symbols"
    readelf -S "$program" | grep -q '\.symtab\|\.debug_' && fail "the packaged program has symbols"
    /usr/bin/python3 "$src/tests/release/hardened_units_check.py" "$scratch/tsvetolov" "$scratch/tsvetolov/obj-x86_64-linux-gnu" \
      "$symbols"
    # Unpacked into a scratch root, the program starts and shows its window.
    "$e2e" --gtest_filter=Program.StartsWithAnEmptyMoveTextAndFourWhiteCirclesOutlinedInBlack -- "$program"
    cp "$deb" "$out"
    # Installed and removed as a user would: only as root, and only where
    # the package is not installed already.
    if [ "$(id -u)" -ne 0 ] || dpkg-query -W tsvetolov >/dev/null 2>&1; then
      echo "not here: dpkg -i and dpkg -r (not root, or the package is installed already)"
      exit 0
    fi
    dpkg -i "$deb" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg -i failed"; }
    installed=$(dpkg -L tsvetolov)
    entry=/usr/share/applications/$id.desktop
    desktop-file-validate "$entry"
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    [ "$exec_line" = /usr/games/tsvetolov ] && [ -x "$exec_line" ] || fail "the entry starts '$exec_line'"
    echo "ok      installed: the entry starts $exec_line"
    "$e2e" --gtest_filter=Program.StartsWithAnEmptyMoveTextAndFourWhiteCirclesOutlinedInBlack -- "$exec_line"
    dpkg -r tsvetolov >>"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log"; fail "dpkg -r failed"; }
    # Every file it installed is gone, and every folder that only it had.
    left=$(echo "$installed" | grep -vx "/\." | while read -r f; do
      if [ -d "$f" ]; then dpkg -S "$f" >/dev/null 2>&1 || echo "$f"; elif [ -e "$f" ]; then echo "$f"; fi
    done)
    [ -z "$left" ] || fail "dpkg -r left behind: $left"
    echo "ok      dpkg -r left nothing behind"
    ;;
  root)
    # The .deb installed by apt into a minimal Debian 12, which has no X
    # server, no X library and no font: whatever the program needs must
    # come through the package's Depends. Recommends are left out, as the
    # Depends alone must do; else a library that recommends what the
    # program needs would hide its absence here.
    deb=$2 e2e=$3 root=$4
    [ "$(id -u)" -eq 0 ] || { echo "not here: chroot needs root"; exit 77; }
    # In the build tree, so that a run killed on its timeout leaves it
    # where the next one removes it.
    rm -rf --one-file-system "$root"
    trap 'rm -rf --one-file-system "$root" "$scratch"' EXIT
    # The Debian archives this machine's apt is configured with, so that
    # the root comes from the mirror the machine reaches.
    apt-get indextargets --format '$(ORIGIN) $(COMPONENT) $(ARCHITECTURE) deb $(REPO_URI) $(RELEASE) main' \
      'Identifier: Packages' | awk -v arch="$(dpkg --print-architecture)" \
      '$1 == "Debian" && $2 == "main" && $3 == arch { print $4, $5, $6, $7 }' \
      >"$scratch/sources.list"
    [ -s "$scratch/sources.list" ] || fail "apt knows of no Debian archive here (apt-get update first)"
    cp "$deb" "$scratch/tsvetolov.deb"
    # mmdebstrap's mounts live in a namespace of their own, and go with it
    # whatever happens to the run. The mirror may be a snapshot whose
    # Release files are long past their Valid-Until.
    unshare --mount --propagation private mmdebstrap --variant=apt --aptopt='Acquire::Check-Valid-Until "false"' \
      --customize-hook="copy-in $scratch/tsvetolov.deb /tmp" \
      --customize-hook='chroot "$1" apt-get install --yes --no-install-recommends /tmp/tsvetolov.deb' \
      bookworm "$root" - <"$scratch/sources.list" >"$scratch/mmdebstrap.log" 2>&1 ||
      { tail -n 40 "$scratch/mmdebstrap.log"; fail "no minimal root with the package installed by apt"; }
    echo "ok      a minimal root from $(awk '{ print $2 }' "$scratch/sources.list" | sort -u | paste -sd ' ')"
    echo "ok      apt installed the package and, for it:"
    sed -n '/^The following NEW packages will be installed:/,/^[0-9]* upgraded/p' "$scratch/mmdebstrap.log" |
      sed '1d;$d'
    [ -x "$root/usr/games/tsvetolov" ] || fail "apt did not install /usr/games/tsvetolov"
    # Started in the root, so that the program and every library it loads
    # are the root's; the driver's X server is reached through its socket,
    # bound in a mount namespace of the program's own. Only what a session
    # would give it, of the environment.
    run='mount --rbind /tmp/.X11-unix "$1/tmp/.X11-unix" && mount -t proc proc "$1/proc" &&
      exec chroot "$1" /usr/bin/env -i DISPLAY="$DISPLAY" HOME=/root PATH=/usr/bin:/bin LANG=C.UTF-8 /usr/games/tsvetolov'
    mkdir -p "$root/tmp/.X11-unix"
    "$e2e" --screenshot="$scratch/first.png" --presses=0 -- unshare --mount --propagation private sh -c "$run" sh "$root" ||
      fail "the program installed in the minimal root did not show its first frame"
    echo "ok      the program installed in the minimal root showed its first frame"
    ;;
  zip)
    # As the Windows tree zipped it: the executable and a README for
    # Notepad, at the tree's time in UTC, with fixed modes.
    win32=$3
    zip=$(ls "$win32"/tsvetolov-*-windows-*.zip)
    /usr/bin/python3 - "$zip" "$(cat "$win32/source_date_epoch")" "$win32/tsvetolov.exe" <<'PY' || fail "the zip"
import sys, time, zipfile
path, epoch, exe = sys.argv[1], int(sys.argv[2]), sys.argv[3]
z = zipfile.ZipFile(path)
names = sorted(z.namelist())
assert names == ["README.txt", "tsvetolov.exe"], f"the zip holds {names}"
# A zip's times count seconds in twos.
when = time.gmtime(epoch - epoch % 2)[:6]
for info in z.infolist():
    assert info.date_time == when, f"{info.filename} dated {info.date_time}, not {epoch} in UTC"
    mode = info.external_attr >> 16 & 0o777
    assert mode == (0o755 if info.filename.endswith(".exe") else 0o644), f"{info.filename} has mode {mode:o}"
assert z.read("tsvetolov.exe") == open(exe, "rb").read(), "the zipped executable is not the tree's"
readme = z.read("README.txt")
assert readme.startswith(b"\xef\xbb\xbf"), "README.txt has no byte-order mark"
assert readme.count(b"\n") == readme.count(b"\r\n") > 0, "README.txt has a line not ended by CR LF"
text = readme.decode("utf-8")
assert "Цветолов" in text and "All rights reserved" in text, "README.txt has no copyright and licence note"
print(f"ok      {path}: {' '.join(names)}, at {time.strftime('%Y-%m-%d %H:%M:%S', time.gmtime(epoch))} UTC")
PY
    ;;
  *)
    fail "unknown check $what"
    ;;
esac

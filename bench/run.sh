#!/bin/sh
# Start-up benchmark: the program against the least program of its toolkit
# that draws the same first frame, natively (Qt) and under wine64 (Win32),
# side by side in one run, with the program's press latency; the 32-bit
# product's start-up under emulation, for information; then the size of
# each executable. Builds what it measures against itself.
#   bench/run.sh [RUNS]
set -eu
cd "$(dirname "$0")/.."
runs=${1:-9}
[ -x build/linux/tsvetolov ] && [ -f build/win64/tsvetolov.exe ] && [ -f build/win32/tsvetolov.exe ] || scripts/setup.sh
out=$PWD/build/bench
mkdir -p "$out"

# Linked as the program links Qt.
qt=$(pkg-config --cflags --libs Qt6Widgets)
# shellcheck disable=SC2086
g++ -O2 -std=c++20 -fPIC -o "$out/floor_qt" bench/floor_qt.cpp $qt
x86_64-w64-mingw32-windres -I build/win64 bench/floor_win32.rc -O coff -o "$out/floor_win32.res"
x86_64-w64-mingw32-g++-win32 -O2 -DUNICODE -static -mwindows -s -o "$out/floor_win64.exe" \
  bench/floor_win32.cpp "$out/floor_win32.res"
g++ -O2 -std=c++20 -Itests/e2e -o "$out/startup_bench" bench/startup_bench.cpp \
  tests/e2e/desktop.cpp tests/e2e/program.cpp tests/e2e/process.cpp tests/e2e/png.cpp -lX11 -lXtst -lz
# The floor's toolkit may write its settings; not into this user's home.
# Both start as in a desktop session without a bus: Qt's floor would start
# one of its own through dbus-launch, and make a runtime directory in /tmp.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

echo "== Linux, Qt, Xvfb at 96 DPI"
HOME=$home XDG_RUNTIME_DIR=$home DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null \
  "$out/startup_bench" "$runs" "program=$PWD/build/linux/tsvetolov" "floor=$out/floor_qt"

echo
echo "== Linux, Qt, under sway: native Wayland against Xwayland, to the first frame seen through screencopy"
python3 bench/wayland_startup.py "$PWD/build/linux/tsvetolov" "$runs"

echo
echo "== Windows 64-bit build under wine64, Xvfb at 96 DPI"
tree=$out
set -a
. tests/wine/env.sh
set +a
tests/wine/prefix.sh create "$out" >/dev/null 2>&1
wine=/usr/lib/wine/wine64
"$out/startup_bench" "$runs" "program=$wine $PWD/build/win64/tsvetolov.exe" "floor=$wine $out/floor_win64.exe" \
  2>/dev/null

echo
echo "== The 32-bit product under i386 Wine on qemu: information only, emulation says nothing of real hardware"
if tests/wine/i386_run.sh --check; then
  "$out/startup_bench" 3 "program=$PWD/tests/wine/i386_run.sh /usr/lib/wine/wine $PWD/build/win32/tsvetolov.exe" \
    2>/dev/null
fi
tests/wine/prefix.sh stop "$out"

echo
echo "== Executables (bytes)"
for f in build/linux/tsvetolov build/win32/tsvetolov.exe build/win64/tsvetolov.exe; do
  [ -f "$f" ] && printf '%10d  %s\n' "$(stat -c %s "$f")" "$f"
done

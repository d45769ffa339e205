#!/bin/sh
# Start-up benchmark: the program against the least program of its toolkit,
# natively (FLTK) and under wine64 (Win32), side by side in one run; then the
# size of each executable. Builds what it measures against itself.
#   bench/run.sh [RUNS]
set -eu
cd "$(dirname "$0")/.."
runs=${1:-9}
[ -x build/linux/tsvetolov ] && [ -f build/win64/tsvetolov.exe ] || scripts/setup.sh
out=$PWD/build/bench
mkdir -p "$out"

fltk="$(fltk-config --cxxflags) $(fltk-config --ldflags)"
# shellcheck disable=SC2086
g++ -O2 -o "$out/floor_fltk" bench/floor_fltk.cpp $fltk
# shellcheck disable=SC2086
g++ -O2 -DFLOOR_TEXT -o "$out/floor_fltk_text" bench/floor_fltk.cpp $fltk
x86_64-w64-mingw32-windres -I res bench/floor_win32.rc -O coff -o "$out/floor_win32.res"
for variant in floor floor_text; do
  flag=""
  [ "$variant" = floor_text ] && flag=-DFLOOR_TEXT
  x86_64-w64-mingw32-g++-win32 -O2 $flag -static -mwindows -s -o "$out/${variant}_win64.exe" \
    bench/floor_win32.cpp "$out/floor_win32.res"
done
g++ -O2 -std=c++20 -Itests/e2e -o "$out/startup_bench" bench/startup_bench.cpp tests/e2e/xdriver.cpp -lX11 -lXtst -lz

echo "== Linux, FLTK, Xvfb at 96 DPI"
"$out/startup_bench" "$runs" "program=$PWD/build/linux/tsvetolov" "floor=$out/floor_fltk" \
  "floor+text=$out/floor_fltk_text"

echo
echo "== Windows 64-bit build under wine64, Xvfb at 96 DPI"
prefix=$out/wineprefix
tests/wine_prefix.sh create "$prefix" >/dev/null 2>&1
wine=/usr/lib/wine/wine64
WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" "$out/startup_bench" "$runs" \
  "program=$wine $PWD/build/win64/tsvetolov.exe" "floor=$wine $out/floor_win64.exe" \
  "floor+text=$wine $out/floor_text_win64.exe" 2>/dev/null
tests/wine_prefix.sh stop "$prefix"

echo
echo "== Executables (bytes)"
for f in build/linux/tsvetolov build/win32/tsvetolov.exe build/win64/tsvetolov.exe; do
  [ -f "$f" ] && printf '%10d  %s\n' "$(stat -c %s "$f")" "$f"
done

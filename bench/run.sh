#!/bin/sh
# Start-up benchmark: the program against the least program of its toolkit
# that draws the same first frame, natively (Qt, on X and under sway both
# as a Wayland client and through Xwayland) and under wine64 (Win32), side
# by side in one run, with the program's press latency; the 32-bit
# product's start-up under emulation, for information; then the size of
# each executable. The linux and win64 trees build what it runs.
#   bench/run.sh [RUNS]
set -eu
cd "$(dirname "$0")/.."
runs=${1:-9}
bench=build/linux/bench/startup_bench
floor_qt=$PWD/build/linux/bench/floor_qt
floor_win32=$PWD/build/win64/bench/floor_win32.exe
for f in build/linux/tsvetolov build/win64/tsvetolov.exe build/win32/tsvetolov.exe "$bench" "$floor_qt" "$floor_win32"; do
  [ -f "$f" ] || { scripts/setup.sh; break; }
done
out=$PWD/build/bench
mkdir -p "$out"

# The floor's toolkit may write its settings; not into this user's home.
# Both start as in a desktop session without a bus: Qt's floor would start
# one of its own through dbus-launch, and make a runtime directory in /tmp.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

echo "== Linux, Qt, Xvfb at 96 DPI"
HOME=$home XDG_RUNTIME_DIR=$home DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null \
  "$bench" "$runs" "program=$PWD/build/linux/tsvetolov" "floor=$floor_qt"

echo
echo "== Linux, Qt, Xvfb at 96 DPI, with a session bus and a screen reader's accessibility bus on"
# The program asks these buses before Qt does; the floor leaves them to Qt.
session=$home/session
mkdir -m 700 "$session"
env -u DISPLAY XDG_RUNTIME_DIR="$session" dbus-daemon --session --fork --print-pid=3 \
  --address="unix:path=$session/bus" 3>"$session/pid"
trap 'kill "$(cat "$session/pid")" 2>/dev/null; rm -rf "$home"' EXIT
DBUS_SESSION_BUS_ADDRESS="unix:path=$session/bus" gdbus call --session --dest org.a11y.Bus \
  --object-path /org/a11y/bus --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled "<true>" >/dev/null
HOME=$home XDG_RUNTIME_DIR=$session DBUS_SESSION_BUS_ADDRESS="unix:path=$session/bus" \
  "$bench" "$runs" "program=$PWD/build/linux/tsvetolov" "floor=$floor_qt"

echo
echo "== Linux, Qt, Xvfb at 96 DPI: the first frame beside the desktop's Settings portal, running, started on demand, never answering"
# The program asks the portal as it starts and gives its answer 5 ms at
# most before the first frame; a later answer repaints.
"$bench" --portals "$runs" "$PWD/build/linux/tsvetolov"

echo
echo "== Linux, Qt, under sway: native Wayland against Xwayland, the program and the Qt floor, to the first frame seen through screencopy"
build/linux/bench/wayland_startup build/linux/tests/wayland_keyboard build/linux/tests/wayland_pointer \
  "$PWD/build/linux/tsvetolov" "$floor_qt" "$runs"

echo
echo "== Windows 64-bit build under wine64, Xvfb at 96 DPI"
# A prefix of the benchmark's own, apart from the suite's.
tree=$out
set -a
. tests/wine/env.sh
set +a
tests/wine/prefix.sh create "$out" >/dev/null 2>&1
wine=/usr/lib/wine/wine64
"$bench" "$runs" "program=$wine $PWD/build/win64/tsvetolov.exe" "floor=$wine $floor_win32" \
  2>/dev/null

echo
echo "== The 32-bit product under i386 Wine on qemu: information only, emulation says nothing of real hardware"
if tests/wine/i386_run.sh --check; then
  "$bench" 3 "program=$PWD/tests/wine/i386_run.sh /usr/lib/wine/wine $PWD/build/win32/tsvetolov.exe" \
    2>/dev/null
fi
tests/wine/prefix.sh stop "$out"

echo
echo "== Executables (bytes)"
for f in build/linux/tsvetolov build/win32/tsvetolov.exe build/win64/tsvetolov.exe; do
  [ -f "$f" ] && printf '%10d  %s\n' "$(stat -c %s "$f")" "$f"
done

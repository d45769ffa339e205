#!/bin/sh
# The Wine prefix of a tree's own (env.sh says where) for the end-to-end
# tests:
#   prefix.sh create TREE   makes it (once) without any questions
#   prefix.sh stop TREE     ends its wineserver
# Where this machine can run i386 code (i386_run.sh), the prefix is made
# there, so that it holds the 32-bit system too and serves both Windows
# builds; a prefix made outside has an empty syswow64.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tree=$2
set -a
. "$here/env.sh"
set +a
case "$1" in
  create)
    run=""
    if "$here/i386_run.sh" --check >/dev/null 2>&1; then
      run="$here/i386_run.sh"
      # A prefix from before, without the 32-bit system, is made again.
      [ -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ] || rm -rf "$WINEPREFIX"
    fi
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      mkdir -p "$WINEPREFIX"
      "$here/../desktop/xvfb_run.sh" $run /usr/lib/wine/wine64 wineboot -i
    fi
    # A density that a stopped test left behind goes back to the default.
    "$here/../desktop/xvfb_run.sh" /usr/lib/wine/wine64 reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1 || true
    # A service of the prefix's that answers its manager late is taken for
    # dead after 10 s, and its desktop then never comes: give it 2 minutes,
    # for a starved machine. Wine reads the setting as a string.
    "$here/../desktop/xvfb_run.sh" /usr/lib/wine/wine64 reg add 'HKLM\System\CurrentControlSet\Control' \
      /v ServicesPipeTimeout /t REG_SZ /d 120000 /f >/dev/null
    # No crash debugger, for 64-bit processes and for 32-bit ones: Wine
    # starts winedbg for a crash, which can wait for ever, and the test with
    # it. A debugger that cannot be started lets the crash end the process.
    # (Without the value, Wine would start winedbg all the same.)
    for view in 64 32; do
      "$here/../desktop/xvfb_run.sh" /usr/lib/wine/wine64 reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
        /v Debugger /t REG_SZ /d '' /f /reg:$view >/dev/null
    done
    # No menu entries and file types for the prefix's programs in the home:
    # winemenubuilder writes them at every session's start, a busy process
    # beside the program under test on a small machine. Empty is disabled.
    "$here/../desktop/xvfb_run.sh" /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\DllOverrides' \
      /v winemenubuilder.exe /t REG_SZ /d '' /f >/dev/null
    /usr/lib/wine/wineserver -w
    ;;
  stop)
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    ;;
esac

#!/bin/sh
# A Wine prefix of the build tree's own for the end-to-end tests:
#   wine_prefix.sh create DIR   makes it (once) without any questions
#   wine_prefix.sh stop DIR     ends its wineserver
set -eu
export WINEPREFIX="$2" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case "$1" in
  create)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      mkdir -p "$WINEPREFIX"
      xvfb-run -a /usr/lib/wine/wine64 wineboot -i
    fi
    /usr/lib/wine/wineserver -w
    ;;
  stop)
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    ;;
esac

#!/bin/sh
# Runs a command on an X server of its own, and exits with its code. The
# server picks its display number itself (-displayfd), so that servers
# started at the same moment by tests side by side never reach for the
# same one, as xvfb-run -a's do.
#   xvfb_run.sh COMMAND...
set -u
dir=$(mktemp -d)
# Made before the server starts, so that the wait below never reads a
# file that the shell has not opened for it yet.
: >"$dir/number"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/number" 2>"$dir/log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
# It writes the number once it takes connections.
tries=0
until grep -q . "$dir/number"; do
  if ! kill -0 "$server" 2>/dev/null || [ "$tries" -ge 600 ]; then
    echo "Xvfb did not start:" >&2
    cat "$dir/log" >&2
    exit 1
  fi
  tries=$((tries + 1))
  sleep 0.1
done
DISPLAY=:$(cat "$dir/number") "$@"

#!/bin/sh
# Start-up where the window cannot be shown: the program's own message,
# naming what is missing, and exit code 1.
#   startup_check.sh PROGRAM
set -u
program=$1
fail() { echo "FAILED: $*"; exit 1; }
expect() {  # WHAT TEXT COMMAND...
  what=$1 text=$2
  shift 2
  out=$("$@" 2>&1)
  code=$?
  [ "$code" -eq 1 ] || fail "$what: exit code $code, said: $out"
  case "$out" in
    *"$text"*) echo "ok      $what: $out" ;;
    *) fail "$what: said '$out'" ;;
  esac
}
expect "DISPLAY unset" "tsvetolov: no display to show the window on: DISPLAY is not set" env -u DISPLAY "$program"
expect "no such display" "tsvetolov: cannot open the display :4093" env DISPLAY=:4093 "$program"
conf=$(mktemp)
trap 'rm -f "$conf"' EXIT
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$conf"
expect "no fonts" "tsvetolov: no fonts to draw the window's text with" \
  xvfb-run -a env FONTCONFIG_FILE="$conf" "$program"

#!/bin/sh
# Start-up where the window cannot be shown: the program's own message,
# naming what is missing, and exit code 1; never a signal, a hang or the
# toolkit's bare words.
#   startup_check.sh PROGRAM
set -u
program=$1
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAILED: $*"; exit 1; }
expect() {  # WHAT TEXT COMMAND...
  what=$1 text=$2
  shift 2
  out=$(timeout 20 "$@" 2>&1)
  code=$?
  [ "$code" -eq 1 ] || fail "$what: exit code $code, said: $out"
  case "$out" in
    *"$text"*) echo "ok      $what: $out" ;;
    *) fail "$what: said '$out'" ;;
  esac
}
expect "DISPLAY unset" "tsvetolov: no display to show the window on: DISPLAY is not set, and neither is WAYLAND_DISPLAY" \
  env -u DISPLAY -u WAYLAND_DISPLAY "$program"
expect "no such display" "tsvetolov: cannot open the display :4093" env -u WAYLAND_DISPLAY DISPLAY=:4093 "$program"
# A Wayland display that does not answer: X11 where there is one, else
# both named, in one line of the program's own.
runtime=$(mktemp -d)
expect "no such Wayland display, DISPLAY unset" \
  "tsvetolov: no display to show the window on: DISPLAY is not set, and the Wayland display wayland-4093 cannot be opened" \
  env -u DISPLAY XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-4093 "$program"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "more than the program's line: $out"
expect "a Wayland display without a runtime directory" \
  "tsvetolov: no display to show the window on: DISPLAY is not set, and the Wayland display wayland-0 cannot be found: XDG_RUNTIME_DIR is not set" \
  env -u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-0 "$program"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "more than the program's line: $out"
expect "no such Wayland display nor X display" \
  "tsvetolov: cannot open the display :4093, and the Wayland display wayland-4093 cannot be opened" \
  env DISPLAY=:4093 XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=wayland-4093 "$program"
rmdir "$runtime"
out=$("$here/xvfb_run.sh" env XDG_RUNTIME_DIR=/nonexistent WAYLAND_DISPLAY=wayland-4093 timeout 5 "$program" 2>&1)
code=$?
[ "$code" -eq 124 ] || fail "no such Wayland display, on X11: exit code $code, said: $out"
echo "ok      no such Wayland display: the window is up on X11"
long=:$(printf '%05000d' 0 | tr 0 9)
expect "a display name of 5,000 characters, shortened" "tsvetolov: cannot open the display :999" \
  env DISPLAY="$long" "$program"
[ "${#out}" -lt 200 ] || fail "the long display name was not shortened: ${#out} characters"
# What a terminal would act on is shown escaped, and a name is cut between
# characters, never inside one.
esc=$(printf '\033')
expect "a display name with an escape sequence" 'tsvetolov: cannot open the display :0\x1b[2J' \
  env DISPLAY=":0$esc[2J" "$program"
case "$out" in *"$esc"*) fail "the escape went out raw" ;; esac
expect "a display name with a line break" 'tsvetolov: cannot open the display :0\x0atsvetolov: forged' \
  env DISPLAY=":0
tsvetolov: forged" "$program"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 1 ] || fail "the line break went out raw"
cyrillic=:$(printf 'дисплей%.0s' $(seq 20))
expect "a long Cyrillic display name" "tsvetolov: cannot open the display :дисплейдисплей" \
  env DISPLAY="$cyrillic" "$program"
printf '%s' "$out" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1 || fail "the name was cut inside a character: $out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
conf=$scratch/fonts.conf
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$conf"
expect "no fonts" "tsvetolov: no fonts to draw the window's text with" \
  "$here/xvfb_run.sh" env FONTCONFIG_FILE="$conf" "$program"
# The only font, damaged after fontconfig had it in its cache.
mkdir "$scratch/fonts"
cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$scratch/fonts/"
printf '<?xml version="1.0"?>\n<fontconfig><dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n' \
  "$scratch/fonts" "$scratch/cache" >"$conf"
FONTCONFIG_FILE="$conf" fc-cache "$scratch/fonts"
touch -r "$scratch/fonts" "$scratch/then"
head -c 4096 /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf >"$scratch/fonts/DejaVuSans.ttf"
touch -r "$scratch/then" "$scratch/fonts"
expect "a damaged font" "tsvetolov: cannot load the font $scratch/fonts/DejaVuSans.ttf: the file is damaged" \
  "$here/xvfb_run.sh" env FONTCONFIG_FILE="$conf" "$program"
# A hard stack limit that cannot be raised far enough to start in.
expect "a hard stack limit of 64 KB" "tsvetolov: a stack of 64 KB is too small to start in" \
  sh -c 'ulimit -S -s 64 && ulimit -H -s 64 && exec "$@"' sh "$program"

# With no display and stderr a pipe whose reader has gone, the message is
# lost but the exit code is still 1, not a SIGPIPE.
code=$(env -u DISPLAY -u WAYLAND_DISPLAY python3 -c '
import os, subprocess, sys
read, write = os.pipe()
os.close(read)
print(subprocess.call(sys.argv[1:], stderr=write))' "$program")
[ "$code" -eq 1 ] || fail "stderr a closed pipe: exit code $code"
echo "ok      stderr a closed pipe: exit code 1"

# Too little address space, from where the loader can map Qt's libraries
# to beyond where the window shows: at each limit, a window still up after
# 5 s that said nothing of memory running short; or the program's own
# message that memory is short, alone, and exit code 1; never a signal,
# such as an abort from an initialiser's allocation, nor a library's own
# words. Both of the program's outcomes must come, so that neither a
# check that refuses every limit nor one that refuses none can pass.
up=0 refused=0
for kb in $(seq 73728 2048 143360); do
  out=$("$here/xvfb_run.sh" sh -c 'ulimit -v "$1" && shift && exec timeout 5 "$@"' sh "$kb" "$program" 2>&1)
  code=$?
  case "$code:$out" in
    124:) up=$((up + 1)); echo "ok      address space of $kb KB: the window is up" ;;
    "1:tsvetolov: not enough memory to start")
      refused=$((refused + 1)); echo "ok      address space of $kb KB: $out" ;;
    # The loader and glibc's own start refuse in their words, code 127.
    127:*"error while loading shared libraries"* | 127:*"cannot allocate TLS"* | 127:*"cannot allocate memory"*)
      echo "ok      address space of $kb KB: too little for the loader" ;;
    *) fail "address space of $kb KB: exit code $code, said: $out" ;;
  esac
done
[ "$up" -gt 0 ] || fail "no address space up to 143360 KB brought the window up"
[ "$refused" -gt 0 ] || fail "no address space was refused with the program's own message"

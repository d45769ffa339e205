#!/bin/sh
# Runs a command that execs i386 programs (Debian's 32-bit Wine) on a kernel
# that refuses to exec them itself: inside a private user and mount
# namespace, binfmt_misc is mounted afresh and hands i386 ELF files to
# qemu-i386-static. Nothing changes for the rest of the machine.
#   i386_run.sh --check     says whether this machine can, and why not
#   i386_run.sh COMMAND...  runs COMMAND there; it stays the same process,
#                           so its exit code is the command's own
set -eu
qemu=/usr/bin/qemu-i386-static
# ELF, 32-bit, little-endian, version 1; executable or shared; EM_386.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

if [ "${1:-}" = --check ]; then
  [ -x "$qemu" ] || { echo "no $qemu: install qemu-user-static"; exit 1; }
  [ -x /usr/lib/wine/wine ] || { echo "no 32-bit Wine: install wine32:i386"; exit 1; }
  if ! out=$("$0" /usr/lib/wine/wine --version 2>&1); then
    echo "cannot run i386 programs here (user namespaces and binfmt_misc in them, Linux 6.7 or later): $out"
    exit 1
  fi
  exit 0
fi

exec unshare --user --map-root-user --mount sh -c '
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc &&
  printf "%s" ":i386:M::$1:$2:$3:F" > /proc/sys/fs/binfmt_misc/register &&
  shift 3 && exec "$@"' sh "$magic" "$mask" "$qemu" "$@"

#!/bin/sh
# The Windows builds' stack protector: the guard is seeded anew at every
# start, not left at its fixed fallback, and a smashed canary ends the
# process with STATUS_STACK_BUFFER_OVERRUN (0xC0000409, whose low byte is
# what a Unix parent sees), not with a crash or a return.
#   stack_guard_check.sh LAUNCHER... EXE
set -u
fail() { echo "FAILED: $*"; exit 1; }
first=$("$@" | tr -d '\r') || fail "it did not run"
second=$("$@" | tr -d '\r') || fail "it did not run a second time"
echo "guards: $first, $second"
case "$first" in *[!0-9a-f]* | "") fail "not a guard: '$first'" ;; esac
fallback=$(printf 'ff0a00%0*d' $((${#first} - 6)) 0)
[ "$first" != "$fallback" ] && [ "$second" != "$fallback" ] || fail "the guard was never seeded"
[ "$first" != "$second" ] || fail "two starts had one guard"
echo "ok      seeded anew at every start"
"$@" smash 8 >/dev/null || fail "a write that fits the buffer ended the process"
"$@" smash 64 >/dev/null
code=$?
[ "$code" -eq 9 ] || fail "a smashed canary gave exit code $code, not 0xC0000409's"
echo "ok      a smashed canary ends the process with STATUS_STACK_BUFFER_OVERRUN"

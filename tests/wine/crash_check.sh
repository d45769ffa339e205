#!/bin/sh
# A Windows program that crashes under the suite's Wine prefix ends at
# once with a non-zero code, instead of waiting for a crash debugger.
#   crash_check.sh LAUNCHER... EXE
set -u
timeout 60 "$@"
code=$?
case $code in
  0) echo "FAILED: the program did not crash"; exit 1 ;;
  124) echo "FAILED: the crashed program did not end within 60 s: a crash debugger holds it"; exit 1 ;;
esac
echo "ok      the crash ended the process at once, with exit code $code"

#!/bin/sh
# Proves the suite on a small, busy machine: sets up as the test command
# does, then runs the whole suite three times in a row pinned to two
# processors, with two processes that keep those same two busy beside it,
# started and ended here. A run that fails stops it. It takes three times
# as long as the suite, so it is not the test command; it is how a change
# to the tests is proved.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
. scripts/one-scheduling-group.sh
cores=0,1
busy=""
stop() {
  [ -z "$busy" ] || kill $busy 2>/dev/null || true
  restore_autogroup
}
trap stop EXIT
trap 'exit 130' INT TERM
for n in 1 2; do
  taskset -c $cores sh -c 'while :; do :; done' &
  busy="$busy $!"
done
for run in 1 2 3; do
  echo "== run $run of 3, on processors $cores beside two busy processes there"
  taskset -c $cores ctest --preset linux
done

#!/bin/sh
# Sets up what is missing, builds, and runs every test.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
. scripts/one-scheduling-group.sh
trap restore_autogroup EXIT
trap 'exit 130' INT TERM
# The sanitized build first; the whole suite, with its summary, last.
ctest --preset asan
ctest --preset linux

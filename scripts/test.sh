#!/bin/sh
# Sets up what is missing, builds, and runs every test.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
# The sanitized build first; the whole suite, with its summary, last.
ctest --preset asan
ctest --preset linux

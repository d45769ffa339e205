#!/bin/sh
# Sets up what is missing, builds, and runs every test.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
ctest --preset linux

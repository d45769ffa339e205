#!/bin/sh
# Sets up what is missing, builds, and starts the program.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
exec build/linux/tsvetolov

#!/bin/sh
# Sets up what the Linux program needs, builds it, and starts it.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh --linux
exec build/linux/tsvetolov

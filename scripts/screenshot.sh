#!/bin/sh
# Retakes docs/screenshot.png from the real window in a private Xvfb at
# 96 DPI, after a few presses of Start.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
build/linux/tests/e2e_tests --screenshot="$PWD/docs/screenshot.png" --presses=6 -- build/linux/tsvetolov

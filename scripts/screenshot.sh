#!/bin/sh
# Retakes docs/screenshot.png from the real window in a private Xvfb at
# 96 DPI, after a few presses of Start.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
build/linux/tests/e2e_tests --gtest_filter=Program.AScreenshotOfAGameInProgress \
  --screenshot="$PWD/docs/screenshot.png" -- build/linux/tsvetolov

#!/usr/bin/env bash
# Takes the pictures of docs/analysis.md headless, into docs/screenshots.
# Usage: scripts/screenshots.sh [BUILD_DIR]   (build-analysis unless given)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-analysis}
cmake --build "$build" --target lumivex_gui_tests -j2
mkdir -p "$root/docs/screenshots"
QT_QPA_PLATFORM=offscreen LUMIVEX_SCREENSHOT_DIR="$root/docs/screenshots" \
  "$build/bin/lumivex_gui_tests" --gtest_filter='Analysis.ScreenshotsOfEachFeature'
ls -l "$root/docs/screenshots"

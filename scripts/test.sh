#!/usr/bin/env bash
# Builds Lumivex and runs every test: scripts/test.sh
# Warnings are errors here, as in CI.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset ci
cmake --build --preset ci
export QT_QPA_PLATFORM=offscreen
ctest --preset ci -j2

#!/usr/bin/env bash
# Builds Lumivex and starts it: scripts/run.sh [ARGS]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release

# Without a capture box nothing is captured; say how to see the program work.
want_box=1
for arg in "$@"; do
  case "$arg" in --demo|--replay|--help|-h) want_box=0 ;; esac
done
if ((want_box)) && [[ "$(uname -s)" == Linux ]]; then
  box_found=0
  for product in /sys/bus/usb/devices/*/product; do
    [[ -r "$product" ]] || continue
    if [[ "$(cat "$product" 2>/dev/null)" == Lumivex* ]]; then box_found=1; break; fi
  done
  if ((!box_found)); then
    echo "run: no Lumivex capture box found; try 'scripts/run.sh --demo' to see the program" \
         "work with a simulated box" >&2
  fi
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "run: no display found; starting under a virtual X server (xvfb-run)" >&2
  exec xvfb-run -a build/bin/lumivex "$@"
fi
exec build/bin/lumivex "$@"

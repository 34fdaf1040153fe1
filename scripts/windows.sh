#!/usr/bin/env bash
# The Windows build: the core, lumivex-cli and the core tests cross-compiled
# with MinGW-w64 (preset mingw, build-mingw/), the tests and the command line
# then run under Wine. The Wine prefix is a scratch folder in build-mingw/;
# no display is needed. Prints how long each step took.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh windows

export WINEDEBUG=-all WINEPREFIX=$PWD/build-mingw/wineprefix WINEDLLOVERRIDES="mscoree,mshtml="
seconds() { date +%s%N; }
took() {
  local ms=$((($(seconds) - $2) / 1000000))
  printf 'windows: %s took %d.%03d s\n' "$1" $((ms / 1000)) $((ms % 1000))
}

start=$(seconds)
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j2
took "the cross build" "$start"

start=$(seconds)
mkdir -p "$WINEPREFIX"
wineboot --init >/dev/null 2>&1 || true
wineserver --wait || true
took "making the Wine prefix" "$start"

start=$(seconds)
ctest --preset mingw
took "the core tests under Wine" "$start"

# The command line under Wine on a Windows path: a capture encoded and framed
# back, through a file whose name has a drive letter and backslashes.
start=$(seconds)
cli="wine build-mingw/bin/lumivex-cli.exe"
scratch=build-mingw/cli-scratch
rm -rf "$scratch" && mkdir -p "$scratch"
line='1H_9000 2L_4500 3H_560 4L_1690 5H_560 6L_560 '
printf '%s\n' "$line" | $cli encode >"$scratch/dump.txt"
windows_path=$(winepath -w "$scratch/dump.txt" 2>/dev/null)
framed=$($cli frame "$windows_path" | tr -d '\r')
if [[ $framed != "$line" ]]; then
  echo "windows: lumivex-cli frame '$windows_path' gave '$framed', not '$line'" >&2
  exit 1
fi
echo "windows: lumivex-cli frame $windows_path gave back the level line"
took "lumivex-cli under Wine" "$start"
wineserver --kill || true

#!/usr/bin/env bash
# The Windows build and its checks under Wine: the whole program, the command
# line, the tests and the installer, cross-compiled with MinGW-w64 (preset
# mingw, build-mingw/) against the Qt for Windows in ../shared/toolchains and
# the libraries of scripts/windows-deps.sh (built once into a cache folder).
# Then, in a scratch Wine prefix in build-mingw/ (with a Chinese font copied
# in, since Wine has none of its own) and on a virtual display (Xvfb):
#   - the tests under Wine (core, SQLite store, hidapi adapter, the window
#     tests headless, LUMIVEX_CROSS_GUI_TESTS to run a subset);
#   - lumivex-cli on a Windows path;
#   - every DLL the shipped files import is shipped too or is part of Windows;
#   - lumivex.exe --exit-after-start ends with exit code 0 and writes its
#     settings to c:\IR_SET.txt; lumivex.exe --demo draws the demo captures
#     (read back from the screen);
#   - device arrival and removal through WM_DEVICECHANGE;
#   - the installer installs silently, the installed program starts, the
#     uninstaller removes all it installed and leaves the settings file.
# Prints how long each step took.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh windows

seconds() { date +%s%N; }
took() {
  local ms=$((($(seconds) - $2) / 1000000))
  printf 'windows: %s took %d.%03d s\n' "$1" $((ms / 1000)) $((ms % 1000))
}
fail() {
  echo "windows: $*" >&2
  exit 1
}

build=$PWD/build-mingw
qt_archive=../shared/toolchains/qt6-mingw-6.4.2.tar.xz
start=$(seconds)
LUMIVEX_WINDOWS_DEPS=$(scripts/windows-deps.sh)
export LUMIVEX_WINDOWS_DEPS
mkdir -p "$build"
if [[ ! -f $build/qt6-mingw-6.4.2/lib/cmake/Qt6/Qt6Config.cmake ]]; then
  tar -C "$build" -xJf "$qt_archive"
fi
took "the libraries for Windows (cached) and Qt" "$start"

start=$(seconds)
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j2
cmake --build --preset mingw --target windows_installer
took "the cross build and the installer" "$start"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
setup=$build/Lumivex-$version-Setup.exe
stage=$build/packaging/windows/stage

# Every DLL a shipped file imports is shipped beside it or belongs to Windows.
start=$(seconds)
windows_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|comctl32|ws2_32|secur32|setupapi|cfgmgr32|winmm|imm32|uxtheme|dwmapi|version|shlwapi|netapi32|userenv|mpr|wtsapi32|crypt32|bcrypt|rpcrt4|msvcrt|ntdll|iphlpapi|dnsapi|d3d9|d3d11|dxgi|dwrite|d2d1|shcore|authz|api-ms-win-.*)\.dll$|^winspool\.drv$'
shipped=$(find "$stage" -iname '*.dll' -printf '%f\n' | tr 'A-Z' 'a-z' | sort -u)
missing=()
while IFS= read -r file; do
  while IFS= read -r dll; do
    lower=$(tr 'A-Z' 'a-z' <<<"$dll")
    grep -qxF "$lower" <<<"$shipped" && continue
    [[ $lower =~ $windows_dlls ]] && continue
    missing+=("${file#"$stage"/} imports $dll")
  done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$stage" -iname '*.exe' -o -iname '*.dll')
((${#missing[@]} == 0)) || fail "not shipped: ${missing[*]}"
echo "windows: every DLL imported by the $(find "$stage" -iname '*.exe' -o -iname '*.dll' | wc -l) shipped programs and libraries is shipped or part of Windows"
took "the DLL check" "$start"

# The scratch Wine prefix, with a font that has Chinese characters.
export WINEDEBUG=-all WINEPREFIX=$build/wineprefix WINEDLLOVERRIDES="mscoree,mshtml="
start=$(seconds)
mkdir -p "$WINEPREFIX"
wineboot --init >/dev/null 2>&1 || true
wineserver --wait || true
cp /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$WINEPREFIX/drive_c/windows/Fonts/"
took "making the Wine prefix" "$start"

# A virtual display whose screen Xvfb keeps in a file (XWD), for everything
# under Wine: Qt on Windows makes windows of its own even when headless.
screen_dir=$build/screen
rm -rf "$screen_dir" && mkdir -p "$screen_dir"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -fbdir "$screen_dir" -nolisten tcp \
  3>"$screen_dir/display" >"$screen_dir/xvfb.log" 2>&1 &
xvfb=$!
cleanup() {
  wineserver --kill 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 300); do
  [[ -s $screen_dir/display && -f $screen_dir/Xvfb_screen0 ]] && break
  sleep 0.1
done
[[ -s $screen_dir/display ]] || fail "Xvfb did not start: $(cat "$screen_dir/xvfb.log")"
export DISPLAY=:$(head -n 1 "$screen_dir/display")
unset QT_QPA_PLATFORM

start=$(seconds)
ctest --preset mingw
took "the tests under Wine" "$start"

# The command line under Wine on a Windows path: a capture encoded and framed
# back, through a file whose name has a drive letter and backslashes.
start=$(seconds)
cli="wine $build/bin/lumivex-cli.exe"
scratch=$build/cli-scratch
rm -rf "$scratch" && mkdir -p "$scratch"
line='1H_9000 2L_4500 3H_560 4L_1690 5H_560 6L_560 '
printf '%s\n' "$line" | $cli encode >"$scratch/dump.txt"
windows_path=$(winepath -w "$scratch/dump.txt" 2>/dev/null)
framed=$($cli frame "$windows_path" | tr -d '\r')
[[ $framed == "$line" ]] || fail "lumivex-cli frame '$windows_path' gave '$framed', not '$line'"
echo "windows: lumivex-cli frame $windows_path gave back the level line"
took "lumivex-cli under Wine" "$start"

# The real program on the Windows platform plugin. The settings file is the
# Windows one, c:\IR_SET.txt in the scratch prefix.
settings=$WINEPREFIX/drive_c/IR_SET.txt
run_until_exit() {  # run_until_exit PROGRAM ARGS...: the exit code, within 120 s
  local rc=0
  timeout 120 wine "$@" >/dev/null 2>&1 || rc=$?
  echo "$rc"
}
start=$(seconds)
rm -f "$settings"
rc=$(run_until_exit "$build/bin/lumivex.exe" --exit-after-start)
[[ $rc == 0 ]] || fail "lumivex.exe --exit-after-start ended with exit code $rc"
[[ -f $settings ]] || fail "lumivex.exe did not write c:\\IR_SET.txt"
took "lumivex.exe --exit-after-start, the first start" "$start"
start=$(seconds)
rc=$(run_until_exit "$build/bin/lumivex.exe" --exit-after-start)
[[ $rc == 0 ]] || fail "lumivex.exe --exit-after-start ended with exit code $rc"
took "lumivex.exe --exit-after-start, a second start" "$start"

# --demo: the simulated box's captures appear as square waves on the canvas.
# The high and the low line of channel 1 lie 42 pixels apart; both carry the
# most wave-red pixels of the screen.
start=$(seconds)
wine "$build/bin/lumivex.exe" --demo >/dev/null 2>&1 &
demo=$!
drawn=""
for _ in $(seq 60); do
  sleep 1
  mapfile -t rows < <(scripts/xwd-red-rows.pl "$screen_dir/Xvfb_screen0")
  ((${#rows[@]} >= 3)) || continue
  read -r y1 n1 <<<"${rows[0]}"
  read -r y2 n2 <<<"${rows[1]}"
  if ((n1 >= 100 && n2 >= 100 && (y1 - y2 == 42 || y2 - y1 == 42))); then
    drawn="rows $y1 ($n1 px) and $y2 ($n2 px), ${rows[-1]} red pixels"
    break
  fi
done
wineserver --kill || true
wait "$demo" 2>/dev/null || true
[[ -n $drawn ]] || fail "lumivex.exe --demo drew no square wave on its canvas (${rows[*]:-no red})"
echo "windows: lumivex.exe --demo drew a capture: $drawn"
took "lumivex.exe --demo" "$start"

# Device arrival and removal on the native platform.
start=$(seconds)
out=$(timeout 300 wine "$build/bin/lumivex_gui_tests.exe" -platform windows \
  --gtest_filter='WindowsDeviceChanges.*' 2>&1 | tr -d '\r') ||
  fail "the device-change tests failed: $out"
grep -q SKIPPED <<<"$out" && fail "the device-change tests were skipped: $out"
grep -q '\[  PASSED  \] 2 tests' <<<"$out" || fail "the device-change tests: $out"
echo "windows: WM_DEVICECHANGE arrivals and removals start a scan"
took "the device-change tests" "$start"

# The installer, silently; the installed program starts; the uninstaller
# removes what was installed and leaves the settings file.
start=$(seconds)
installed=$WINEPREFIX/drive_c/Program\ Files/Lumivex
menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Lumivex
rm -rf "$installed"
timeout 300 wine "$setup" /S || fail "the installer failed"
wineserver --wait
[[ -f $installed/lumivex.exe && -f $installed/uninstall.exe ]] || fail "nothing installed in $installed"
(cd "$stage" && find . -type f) | while IFS= read -r f; do
  [[ -f $installed/$f ]] || fail "the installer left out $f"
done
[[ -f $menu/Lumivex.lnk ]] || fail "no Start-menu entry in $menu"
echo "windows: installed $(du -sk "$installed" | cut -f1) KiB in $(find "$installed" -type f | wc -l) files, from a $(($(stat -c %s "$setup") / 1024)) KiB installer"
rc=$(run_until_exit "$installed/lumivex.exe" --exit-after-start)
[[ $rc == 0 ]] || fail "the installed lumivex.exe --exit-after-start ended with exit code $rc"
[[ -f $settings ]] || fail "the installed program wrote no c:\\IR_SET.txt"
timeout 300 wine "$installed/uninstall.exe" /S || fail "the uninstaller failed"
wineserver --wait
[[ ! -e $installed ]] || fail "the uninstaller left $(find "$installed" | head -5)"
[[ ! -e $menu ]] || fail "the uninstaller left the Start-menu folder"
[[ -f $settings ]] || fail "the uninstaller removed the settings file"
echo "windows: the installer installed silently, the installed program started, the uninstaller removed it and left the settings"
took "installing and uninstalling" "$start"

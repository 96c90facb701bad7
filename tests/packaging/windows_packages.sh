#!/usr/bin/env bash
# Tests the Windows packages of DIST_DIR under wine, headless, in a wine
# prefix of their own: the zip holds the two programs, README and LICENSE;
# both programs carry the icon and the version information; the zip's
# velmarro-convert.exe writes the same bytes as the Linux converter. When the
# installer is there: it installs silently, the installed converter works,
# and the uninstaller removes the programs, the Start menu entry and the
# uninstall entry again.
#
#   tests/packaging/windows_packages.sh DIST_DIR LINUX_VELMARRO_CONVERT
set -euo pipefail

fail() {
  echo "windows_packages: FAIL: $*" >&2
  exit 1
}

[[ $# -eq 2 ]] || { echo "usage: $0 DIST_DIR LINUX_VELMARRO_CONVERT" >&2; exit 2; }
dist=$(cd "$1" && pwd)
reference=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/scripts/install-packages" wine icoutils unzip

version=$("$reference" --version | awk '{print $2}')
zip=$dist/velmarro-$version-windows-x64.zip
installer=$dist/velmarro-$version-windows-x64-setup.exe
[[ -f $zip ]] || fail "no $zip"

work=$(mktemp -d /tmp/velmarro-windows-packages.XXXXXX)
export WINEPREFIX=$work/wine WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and the prefix is made quietly.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# --- the zip ----------------------------------------------------------------
unzip -q "$zip" -d "$work/zip"
contents=$(cd "$work/zip" && find . -type f | sort | tr '\n' ' ')
[[ $contents == "./LICENSE.txt ./README.txt ./velmarro-convert.exe ./velmarro.exe " ]] ||
  fail "the zip holds: $contents"

for program in velmarro velmarro-convert; do
  exe=$work/zip/$program.exe
  wrestool -l --type=14 "$exe" | grep -q group_icon || fail "$program.exe has no icon"
  info=$(wrestool -x --raw --type=16 "$exe" | strings -el | paste -sd '|')
  for expected in "ProductName|Velmarro" "ProductVersion|$version" "FileVersion|$version" \
                  "OriginalFilename|$program.exe" "MIT License"; do
    [[ $info == *"$expected"* ]] || fail "$program.exe's version information lacks \"$expected\": $info"
  done
done
echo "windows_packages: both programs carry the icon and version $version"

# The Linux converter must write the fixture's schedule too: both then agree
# with what it should be, not merely with each other.
fixtures=$root/tests/packaging/fixtures
cp "$fixtures/GL2023.TXT" "$work/"
"$reference" "$work/GL2023.TXT" "$work/expected.csv" 2>/dev/null || fail "the Linux converter failed"
cmp "$fixtures/GL2023.csv" "$work/expected.csv" || fail "the Linux converter wrote another schedule"

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Converts the game log with the velmarro-convert.exe given into NAME.csv and
# compares it with the Linux converter's.
convert_and_compare() {  # EXE NAME
  wine "$1" "$(windows_path "$work/GL2023.TXT")" "$(windows_path "$work/$2.csv")" \
    >/dev/null 2>&1 </dev/null || fail "$1 failed"
  cmp "$work/expected.csv" "$work/$2.csv" || fail "$1 wrote another schedule than the Linux converter"
}

convert_and_compare "$work/zip/velmarro-convert.exe" from-zip
echo "windows_packages: the zip's velmarro-convert.exe writes the Linux converter's bytes"

# --- the installer ------------------------------------------------------------
if [[ ! -f $installer ]]; then
  echo "windows_packages: no installer in $dist; PASS for the zip"
  exit 0
fi

program_files=$work/wine/drive_c/velmarro-test
start_menu="$work/wine/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Velmarro"
uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmarro"

# /D must come last and unquoted.
wine "$installer" /S '/D=C:\velmarro-test' </dev/null || fail "the silent installation failed"
wineserver -w
for file in velmarro.exe velmarro-convert.exe README.txt LICENSE.txt Uninstall.exe; do
  [[ -f $program_files/$file ]] || fail "the installer put no $file into C:\\velmarro-test"
done
[[ -f $start_menu/Velmarro.lnk ]] || fail "the installer made no Start menu entry"
wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "the installer made no uninstall entry"
convert_and_compare "$program_files/velmarro-convert.exe" from-installed
echo "windows_packages: installed silently; the installed converter writes the Linux converter's bytes"

# The uninstaller hands over to a copy of itself and ends at once, so what it
# leaves behind, once wine is idle, is what tells whether it worked.
status=0
wine "$program_files/Uninstall.exe" /S </dev/null || status=$?
wineserver -w
[[ ! -e $program_files ]] ||
  fail "the uninstaller (exit code $status) left: $(find "$program_files" | tr '\n' ' ')"
[[ ! -e $start_menu ]] || fail "the uninstaller left the Start menu entry"
wine reg query "$uninstall_key" >/dev/null 2>&1 && fail "the uninstaller left the uninstall entry"
echo "windows_packages: uninstalled without a trace; PASS"

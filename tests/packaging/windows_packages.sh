#!/usr/bin/env bash
# Tests the Windows packages of DIST_DIR under wine, headless, in a wine
# prefix of their own: the zip holds the two programs, README and LICENSE;
# both programs carry the icon and the version information; the zip's
# velmarro-convert.exe writes the same bytes as the Linux converter. When the
# installer is there, it is installed silently for the current user and for
# all users, each in its usual folder and in one given with /D=: the installed
# converter works; the Start menu entry starts the installed program; the
# entry of "Installed apps" (the Uninstall key in HKCU or HKLM) names it, its
# version, publisher, icon and size; installing again takes the earlier
# installation away; and the uninstaller leaves the prefix's files and
# registry as they were before.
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
# No menu builder either: the Start menu entries stay in the prefix, out of
# this machine's own menus.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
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

uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmarro'

# A registry value as wine's reg prints it: a string, or a DWORD as 0x....
reg_value() {  # KEY NAME
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
has_key() { wine reg query "$1" >/dev/null 2>&1; }
windows_variable() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null; }

# Keys wine fills in or empties by itself as a new prefix settles: the
# device classes and the network cards it finds, the services it starts.
wine_keys=(
  'HKLM [System\\CurrentControlSet\\Control\\Class\\'
  'HKLM [System\\CurrentControlSet\\Enum\\'
  'HKLM [Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards'
  'HKLM [Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\RunServices'
)

# Every key of HKLM and HKCU, and every value after its key, sorted, but for
# wine's own keys.
registry() {
  local hive
  for hive in HKLM:system HKCU:user; do
    awk -v hive="${hive%%:*}" '
      /^\[/ { key = $0; sub(/\] [0-9]+$/, "]", key); key = hive " " key; print key; next }
      NF && !/^[#;]/ { print key " " $0 }' "$WINEPREFIX/${hive#*:}.reg"
  done | grep -vF -f <(printf '%s\n' "${wine_keys[@]}") | sort
}

# What an installation may change: the files and folders of drive C: but for
# Windows' own folder, and the registry. Each is taken after a restart of
# Windows (wineboot -r). The uninstaller runs from a copy of itself in the
# user's temporary folder, which goes at such a restart; only that copy's
# empty folder stays behind.
snapshot() {  # NAME
  wineboot -r >/dev/null 2>&1
  wineserver -w
  (cd "$WINEPREFIX/drive_c" && find . -path ./windows -prune -o -print | sort) >"$work/$1.files"
  registry >"$work/$1.registry"
}

# Fails unless the prefix is as the snapshot NAME found it.
expect_as_before() {  # NAME WHAT
  snapshot after
  local files registry
  files=$(diff "$work/$1.files" "$work/after.files" | grep '^[<>]' |
    grep -v '/Temp/~nsu[^/]*\.tmp$' || true)
  registry=$(diff "$work/$1.registry" "$work/after.registry" || true)
  [[ -z $files ]] || fail "$2 left these files changed (< gone, > new):"$'\n'"$files"
  [[ -z $registry ]] || fail "$2 left the registry changed:"$'\n'"$registry"
}

# Checks an installation in FOLDER with its uninstall entry under ROOT (HKCU
# or HKLM) and its Start menu in START_MENU, and that the other root has no
# entry.
check_installation() {  # FOLDER ROOT START_MENU
  local folder=$1 root=$2 start_menu=$3 other=HKLM unix size bytes kib
  [[ $root == HKLM ]] && other=HKCU
  unix=$(unix_path "$folder")
  for file in velmarro.exe velmarro-convert.exe README.txt LICENSE.txt Uninstall.exe; do
    [[ -f $unix/$file ]] || fail "the installer put no $file into $folder"
  done
  has_key "$other\\$uninstall_key" && fail "an installation into $root also made an entry in $other"
  local key="$root\\$uninstall_key"
  has_key "$key" || fail "the installer made no uninstall entry in $root"
  local -A expected=(
    [DisplayName]="Velmarro $version" [DisplayVersion]=$version
    [Publisher]="The Velmarro developers" [DisplayIcon]="$folder\\velmarro.exe"
    [InstallLocation]=$folder [UninstallString]="\"$folder\\Uninstall.exe\""
    [QuietUninstallString]="\"$folder\\Uninstall.exe\" /S")
  for name in "${!expected[@]}"; do
    [[ $(reg_value "$key" "$name") == "${expected[$name]}" ]] ||
      fail "$key's $name is \"$(reg_value "$key" "$name")\", not \"${expected[$name]}\""
  done
  # Without a home page, no address.
  [[ -z $(reg_value "$key" URLInfoAbout) ]] || fail "$key names a home page nobody gave"
  # The size in KiB, of every file in the folder.
  size=$(reg_value "$key" EstimatedSize)
  [[ $size == 0x* ]] || fail "$key has no EstimatedSize"
  bytes=$(find "$unix" -type f -printf '%s\n' | awk '{ sum += $1 } END { print sum }')
  kib=$((bytes / 1024))
  ((size >= kib - 5 && size <= kib + 5)) ||
    fail "$key's EstimatedSize is $((size)) KiB, the files take $kib KiB"
  # The Start menu entry starts the installed program.
  local link=$start_menu/Velmarro/Velmarro.lnk
  [[ -f $link ]] || fail "the installer made no Start menu entry in $start_menu"
  strings "$link" | grep -qxF "$folder\\velmarro.exe" ||
    fail "the Start menu entry does not start $folder\\velmarro.exe:" "$(strings "$link" | paste -sd' ')"
  convert_and_compare "$unix/velmarro-convert.exe" "from-$root"
}

# Removes the installation in FOLDER silently, as "Installed apps" does with
# its QuietUninstallString. The uninstaller hands over to a copy of itself and
# ends at once, so what it leaves behind, once wine is idle, is what tells
# whether it worked: nothing of FOLDER, or only the files named after it.
uninstall() {  # FOLDER [FILE_TO_KEEP...]
  local folder=$1 status=0 left expected
  shift
  wine "$(unix_path "$folder")/Uninstall.exe" /S </dev/null || status=$?
  wineserver -w
  if (($#)); then
    expected=$(printf '%s\n' "$@" | sort)
    left=$(ls -A "$(unix_path "$folder")" 2>/dev/null)
    [[ $left == "$expected" ]] ||
      fail "the uninstaller (exit code $status) left in $folder: \"$left\", not \"$expected\""
  else
    [[ ! -e $(unix_path "$folder") ]] || fail "the uninstaller (exit code $status) left $folder"
  fi
}

user_programs="$(windows_variable LOCALAPPDATA)\\Programs\\Velmarro"
user_start_menu=$(unix_path "$(windows_variable APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")
all_programs='C:\Program Files\Velmarro'
all_start_menu=$(unix_path \
  "$(windows_variable ProgramData)\\Microsoft\\Windows\\Start Menu\\Programs")

# Both modes at once are refused before anything is done.
status=0
wine "$installer" /S /CurrentUser /AllUsers </dev/null || status=$?
[[ $status -eq 2 ]] || fail "/CurrentUser with /AllUsers ended with $status, not 2"
for root in HKCU HKLM; do
  has_key "$root\\$uninstall_key" && fail "the refused installation made an entry in $root"
done
for folder in "$user_programs" "$all_programs"; do
  [[ ! -e $(unix_path "$folder") ]] || fail "the refused installation made $folder"
done
snapshot before

# For the current user: into the user's own programs folder, no administrator.
wine "$installer" /S /CurrentUser </dev/null ||
  fail "the silent installation for the current user failed"
check_installation "$user_programs" HKCU "$user_start_menu"
echo "windows_packages: installed for the current user into $user_programs"
# Installing again, by default for the current user, into another folder:
# the earlier installation goes first.
wine "$installer" /S '/D=C:\velmarro-again\nested' </dev/null || fail "installing again failed"
wineserver -w
[[ ! -e $(unix_path "$user_programs") ]] || fail "installing again left the earlier installation"
check_installation 'C:\velmarro-again\nested' HKCU "$user_start_menu"
uninstall 'C:\velmarro-again\nested'
[[ ! -e $(unix_path 'C:\velmarro-again') ]] ||
  fail "the uninstaller left the folder the installer made"
expect_as_before before "uninstalling for the current user"
echo "windows_packages: installed again with /D=, and uninstalled without a trace"

# For all users: into Program Files, or where /D= says (it must come last,
# unquoted).
wine "$installer" /S /AllUsers </dev/null || fail "the silent installation for all users failed"
check_installation "$all_programs" HKLM "$all_start_menu"
uninstall "$all_programs"
expect_as_before before "uninstalling for all users"
wine "$installer" /S /AllUsers '/D=C:\velmarro-test' </dev/null ||
  fail "the silent installation for all users with /D= failed"
check_installation 'C:\velmarro-test' HKLM "$all_start_menu"
# What the user put into the folder stays, and the folder with it.
kept=$(unix_path 'C:\velmarro-test')/notes.txt
echo "my notes" >"$kept"
uninstall 'C:\velmarro-test' notes.txt
[[ $(cat "$kept") == "my notes" ]] || fail "the uninstaller changed a file it did not install"
rm -r "$(dirname "$kept")"
expect_as_before before "uninstalling for all users from C:\\velmarro-test"
echo "windows_packages: installed for all users, in Program Files and with /D=," \
  "and uninstalled without a trace; PASS"

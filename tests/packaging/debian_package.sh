#!/usr/bin/env bash
# Installs the Debian package as a user would, as root, and uses what it put
# in place: every file of the package is there; velmarro-convert from
# /usr/bin writes the expected schedule of a small game log; the package and
# its metainfo name the same home page, or none; the desktop entry's command
# is velmarro from /usr/bin, driven end to end on an X server
# (tests/e2e/linux_desktop.sh: its window, both choosers, the schedule, an
# empty settings folder, exit code 0). Then `apt-get remove` must leave none
# of the package's files and no trace in dpkg's database.
#
#   tests/packaging/debian_package.sh PACKAGE.deb BUILD_DIR
#
# BUILD_DIR holds the end-to-end drive's screen grabber
# (tests/e2e/grab_screen_area).
set -euo pipefail

fail() {
  echo "debian_package: FAIL: $*" >&2
  exit 1
}

[[ $# -eq 2 ]] || { echo "usage: $0 PACKAGE.deb BUILD_DIR" >&2; exit 2; }
package=$(realpath "$1")
build_dir=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
[[ $(id -u) -eq 0 ]] || fail "installing a package needs root"
"$root/scripts/install-packages" xvfb openbox xdotool x11-utils wmctrl

installed() { dpkg-query -W -f='${db:Status-Abbrev}' velmarro 2>/dev/null | grep -q '^ii'; }
# What apt-get remove leaves can only be told on a machine that did not have
# the package before.
installed && fail "velmarro is installed already; remove it first (apt-get remove velmarro)"

work=$(mktemp -d)
cleanup() {
  # A failed run takes the package away again too.
  if installed; then DEBIAN_FRONTEND=noninteractive apt-get remove -y velmarro >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# The package's files, without its folders: some are shared with others.
dpkg-deb --fsys-tarfile "$package" | tar -t | grep -v '/$' | sed 's|^\./|/|' >"$work/files"
[[ -s $work/files ]] || fail "the package holds no files"

echo "debian_package: apt-get install $(basename "$package")"
DEBIAN_FRONTEND=noninteractive apt-get install -y "$package" >"$work/install.log" 2>&1 ||
  fail "apt-get install failed: $(tail -n 20 "$work/install.log")"

while read -r file; do
  [[ -e $file ]] || fail "$file was not installed"
done <"$work/files"
[[ $(command -v velmarro-convert) == /usr/bin/velmarro-convert ]] || fail "velmarro-convert is not /usr/bin's"

fixtures=$root/tests/packaging/fixtures
cp "$fixtures/GL2023.TXT" "$work/"
(cd "$work" && velmarro-convert GL2023.TXT) || fail "velmarro-convert failed"
cmp "$fixtures/GL2023.csv" "$work/GL2023.csv" || fail "the installed velmarro-convert wrote another schedule"
echo "debian_package: /usr/bin/velmarro-convert wrote the expected schedule"

# The package and its metainfo name the same home page, or none: there is
# none unless the packages were built with one.
homepage=$(dpkg-deb -f "$package" Homepage)
metainfo=/usr/share/metainfo/org.velmarro.Velmarro.metainfo.xml
metainfo_homepage=$(sed -n 's|.*<url type="homepage">\(.*\)</url>.*|\1|p' "$metainfo" |
  sed 's/&amp;/\&/g')
[[ $homepage == "$metainfo_homepage" ]] ||
  fail "the package names the home page \"$homepage\", its metainfo \"$metainfo_homepage\""
echo "debian_package: the home page named: ${homepage:-none}"

desktop_entry=/usr/share/applications/org.velmarro.Velmarro.desktop
command=$(sed -n 's/^Exec=//p' "$desktop_entry")
[[ $(command -v "$command") == /usr/bin/velmarro ]] || fail "the desktop entry runs \"$command\", not /usr/bin/velmarro"
VELMARRO=/usr/bin/velmarro VELMARRO_CONVERT=/usr/bin/velmarro-convert \
  "$root/tests/e2e/linux_desktop.sh" "$build_dir"

echo "debian_package: apt-get remove velmarro"
DEBIAN_FRONTEND=noninteractive apt-get remove -y velmarro >"$work/remove.log" 2>&1 ||
  fail "apt-get remove failed: $(tail -n 20 "$work/remove.log")"
while read -r file; do
  [[ ! -e $file ]] || fail "$file is left after apt-get remove"
done <"$work/files"
[[ ! -e /usr/share/doc/velmarro ]] || fail "/usr/share/doc/velmarro is left after apt-get remove"
status=$(dpkg-query -W -f='${db:Status-Abbrev}' velmarro 2>/dev/null || true)
[[ -z $status || $status == un* ]] || fail "dpkg still knows velmarro after apt-get remove: \"$status\""
echo "debian_package: installed, used and removed without a trace; PASS"

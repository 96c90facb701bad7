#!/usr/bin/env bash
# Drives the desktop program `velmarro` end to end on a real X server (Xvfb)
# with a window manager (openbox), the way a user does: reads the window's
# geometry, clicks the button, types a game log into "Open File" and a schedule
# into "Save File", dismisses the last notice, compares the schedule byte for
# byte with velmarro-convert's. Then a game log another program holds (flock)
# or no one may read (mode 000), chosen onto that schedule and onto a new
# name, must leave the schedule byte for byte and create nothing; so must a
# game log whose reading fails part-way (EIO, from a preloaded library), a
# full disk (a small tmpfs: run as root) and a file that is not a game log (a
# zip archive, an empty file, UTF-16 text), and so must the game log chosen
# as the schedule under another case of its path on an exFAT disk (a loop
# image through exfat-fuse, where the machine allows). A folder typed into "Open File"
# opens with the name field's completion list closed, and while a long game
# log converts, the main window shows nothing of the closed "Save File".
# Closes the window (exit code 0). At twice the scale on a 1280 x 800 screen
# the window lies whole on the screen. Also
# checks that without a display the program ends with exit code 255, and that
# the program left nothing in its empty settings folder (XDG_CONFIG_HOME).
#
#   tests/e2e/linux_desktop.sh BUILD_DIR [SCREENSHOT.png]
#
# VELMARRO and VELMARRO_CONVERT, when set, name the programs to drive instead
# of BUILD_DIR's (the installed ones, for instance).
#
# Needs Xvfb, openbox, xdotool, xwininfo and wmctrl (scripts/test-e2e-linux
# installs them). The picture of the window is saved to
# BUILD_DIR/e2e/velmarro-window.png and, when given, to SCREENSHOT.png.
set -euo pipefail

fail() {
  echo "linux_desktop: FAIL: $*" >&2
  exit 1
}

[[ $# -ge 1 && $# -le 2 ]] || { echo "usage: $0 BUILD_DIR [SCREENSHOT.png]" >&2; exit 2; }
build_dir=$(cd "$1" && pwd)
screenshot_copy=${2:-}

for tool in Xvfb openbox xdotool xwininfo wmctrl; do
  command -v "$tool" >/dev/null ||
    fail "$tool is missing; scripts/test-e2e-linux installs xvfb openbox xdotool x11-utils wmctrl"
done
velmarro=${VELMARRO:-$build_dir/app/velmarro}
converter=${VELMARRO_CONVERT:-$build_dir/cli/velmarro-convert}
grab=$build_dir/tests/e2e/grab_screen_area
failing_read=$build_dir/tests/support/libvelmarro_failing_read.so
for program in "$velmarro" "$converter" "$grab" "$failing_read"; do
  [[ -x $program ]] || fail "$program is not built; build $build_dir first"
done
[[ $(id -u) == 0 ]] || fail "run as root: a full disk is a tmpfs mounted here"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  umount "$work/full" "$work/exfat" 2>/dev/null || true
  [[ -z ${exfat_loop:-} ]] || losetup -d "$exfat_loop" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A Retrosheet-shaped season: 161 fields a line, CR LF, one game a tie.
make_game_log() {
  local teams=(NYA BOS TOR BAL TBA CLE DET MIN CHA KCA)
  local game visitor home fields i
  for ((game = 1; game <= 40; game++)); do
    visitor=${teams[game % 10]}
    home=${teams[(game + 3) % 10]}
    fields="\"201904$(printf %02d $((game % 28 + 1)))\",\"$((game % 3))\",\"Wed\",\"$visitor\",\"AL\",$game"
    fields+=",\"$home\",\"AL\",$game,$((game % 7)),$(( game == 20 ? 6 : game % 5 )),54"
    for ((i = 13; i <= 160; i++)); do
      if ((i % 3 == 0)); then fields+=",\"x$i\""; else fields+=",$i"; fi
    done
    printf '%s,"Y"\r\n' "$fields"
  done
}

# Waits for a visible top-level window titled exactly $1; prints its id.
wait_for_window() {
  local id
  for _ in $(seq 1 150); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)
    if [[ -n $id ]]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  fail "no window \"$1\" appeared"
}

window_visible() {
  xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}

# "X Y WIDTH HEIGHT" of window $1 on the screen.
geometry_of() {
  xwininfo -id "$1" | awk '
    /Absolute upper-left X:/ {x = $NF} /Absolute upper-left Y:/ {y = $NF}
    /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}'
}

# The window manager's frame around client window $1: its ancestor just below
# the root.
frame_of() {
  local window=$1 parent root
  root=$(xwininfo -root | awk '/Window id:/ {print $4}')
  while :; do
    parent=$(xwininfo -tree -id "$window" | awk '/Parent window id:/ {print $4}')
    [[ -z $parent || $parent == "$root" ]] && break
    window=$parent
  done
  echo "$window"
}

# True while the name field's completion list (a window of the program's
# own, without a title of its own) is on the screen.
completion_list_shown() {
  local id
  for id in $(xwininfo -root -children | awk '/"velmarro": \("velmarro" "velmarro"\)/ {print $1}'); do
    xwininfo -id "$id" | grep -q 'Map State: IsViewable' && return 0
  done
  return 1
}

# Presses Return until window $1 is gone: the first press may only close the
# name field's completion list.
return_until_gone() {
  for _ in $(seq 1 8); do
    xdotool key Return
    sleep 0.5
    window_visible "$1" || return 0
  done
  fail "\"$1\" did not close on Return"
}

# The chooser $2 must open in front, its frame's corner 100 right of and 100
# below the main window's frame corner $1 ("X Y").
check_chooser_placement() {
  local main_corner=$1 title=$2 id frame x y
  id=$(wait_for_window "$title")
  read -r main_x main_y <<<"$main_corner"
  # The window manager frames and places a new window a moment after it
  # appears: on a busy machine, look again for a while.
  for _ in $(seq 1 20); do
    frame=$(frame_of "$id")
    read -r x y _ _ <<<"$(geometry_of "$frame")"
    [[ "$x $y" == "$((main_x + 100)) $((main_y + 100))" ]] && break
    sleep 0.2
  done
  [[ "$x $y" == "$((main_x + 100)) $((main_y + 100))" ]] ||
    fail "\"$title\" frame at ($x, $y), expected ($((main_x + 100)), $((main_y + 100)))"
  for _ in $(seq 1 25); do
    [[ $(xdotool getactivewindow 2>/dev/null) == "$id" ]] && return 0
    sleep 0.2
  done
  fail "\"$title\" is not the active window"
}

mkdir -p "$work/logs" "$work/config"
game_log=$work/logs/GL2019.TXT
schedule_typed=$work/DMB2019
schedule=$work/DMB2019.txt
make_game_log >"$game_log"
# The same game log, whose reading fails from its fifth line on.
broken_log=$work/logs/GL2018.TXT
cp "$game_log" "$broken_log"
mkdir -m 700 "$work/runtime"
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
# Only matters for a build with the sanitizers.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# Without a display the program cannot start, and says so with exit code 255.
status=0
env -u DISPLAY "$velmarro" >"$work/no-display.log" 2>&1 || status=$?
[[ $status -eq 255 ]] || fail "without a display the program ended with $status, expected 255"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 1 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -n 1 "$work/display")

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
wmctrl -m >/dev/null 2>&1 || fail "openbox did not start: $(cat "$work/openbox.log")"

# Arguments are not read: were they handed to Qt, -platform offscreen would
# keep the window off the screen.
# Run by root, the program must not read past a file's mode either.
unprivileged=()
if [[ $(id -u) == 0 ]]; then
  unprivileged=(setpriv --inh-caps=-dac_override,-dac_read_search
                --bounding-set=-dac_override,-dac_read_search)
fi
"${unprivileged[@]}" env LD_PRELOAD="$failing_read" VELMARRO_FAILING_READ_FILE="$broken_log" \
  VELMARRO_FAILING_READ_FROM=3000 "$velmarro" -platform offscreen --help "$work/ignored" \
  >"$work/velmarro.log" 2>&1 &
velmarro_pid=$!
pids+=("$velmarro_pid")

main=$(wait_for_window Velmarro)
main_frame=$(frame_of "$main")
sleep 0.5
read -r client_x client_y client_w client_h <<<"$(geometry_of "$main")"
read -r frame_x frame_y frame_w frame_h <<<"$(geometry_of "$main_frame")"
[[ "$client_w x $client_h" == "370 x 100" ]] || fail "client area $client_w x $client_h, expected 370 x 100"
[[ "$frame_x $frame_y" == "300 300" ]] || fail "frame at ($frame_x, $frame_y), expected (300, 300)"
[[ $main_frame != "$main" ]] || fail "the window has no frame: is the window manager running?"
echo "linux_desktop: window frame at ($frame_x, $frame_y) ${frame_w}x$frame_h, client ${client_w}x$client_h at ($client_x, $client_y)"

mkdir -p "$build_dir/e2e"
"$grab" "$frame_x" "$frame_y" "$frame_w" "$frame_h" "$build_dir/e2e/velmarro-window.png"
[[ -z $screenshot_copy ]] || cp "$build_dir/e2e/velmarro-window.png" "$screenshot_copy"

# Esc does nothing.
xdotool windowactivate --sync "$main"
xdotool key Escape
sleep 0.5
window_visible Velmarro || fail "Esc closed the window"
kill -0 "$velmarro_pid" 2>/dev/null || fail "Esc ended the program"

xdotool mousemove --sync $((client_x + 80 + 75)) $((client_y + 10 + 10)) click 1

check_chooser_placement "$frame_x $frame_y" "Open File"
xdotool type --delay 15 "$game_log"
return_until_gone "Open File"

check_chooser_placement "$frame_x $frame_y" "Save File"
xdotool type --delay 15 "$schedule_typed"
return_until_gone "Save File"

wait_for_window Brannick >/dev/null
return_until_gone Brannick

[[ -f $schedule ]] || fail "no schedule at $schedule"
"$converter" "$game_log" "$work/expected.csv"
cmp "$work/expected.csv" "$schedule" || fail "the schedule differs from velmarro-convert's"
[[ -s $schedule ]] || fail "the schedule is empty"
echo "linux_desktop: schedule of $(wc -l <"$schedule") rows matches velmarro-convert byte for byte"

# One run through both choosers and the last notice: $1 typed into "Open
# File", $2 into "Save File".
run_with() {
  xdotool mousemove --sync $((client_x + 80 + 75)) $((client_y + 10 + 10)) click 1
  check_chooser_placement "$frame_x $frame_y" "Open File"
  xdotool type --delay 15 "$1"
  return_until_gone "Open File"
  check_chooser_placement "$frame_x $frame_y" "Save File"
  xdotool type --delay 15 "$2"
  return_until_gone "Save File"
  wait_for_window Brannick >/dev/null
  return_until_gone Brannick
}

# A game log that cannot be opened leaves the schedule alone.
unreadable_runs() {  # WHY
  run_with "$game_log" "$schedule_typed"
  cmp "$work/expected.csv" "$schedule" || fail "a game log $1 changed the existing schedule"
  run_with "$game_log" "$work/new2019"
  [[ ! -e $work/new2019.txt && ! -e $work/new2019 ]] || fail "a game log $1 left a new schedule"
  echo "linux_desktop: a game log $1 left the schedule byte for byte and created nothing"
}
flock --no-fork "$game_log" sleep 120 &
holder=$!
pids+=("$holder")
for _ in $(seq 1 50); do flock -n "$game_log" true || break; sleep 0.1; done
flock -n "$game_log" true && fail "flock did not take hold of the game log"
unreadable_runs "held by another program"
kill "$holder"
wait "$holder" 2>/dev/null || true
chmod 000 "$game_log"
unreadable_runs "no one may read"
chmod 644 "$game_log"

# Neither a game log that fails part-way nor a full disk costs the schedule:
# the new one takes its place only whole.
left_alone_runs() {  # WHY GAME_LOG FOLDER
  local before
  before=$(ls -A "$3")
  run_with "$2" "$3/DMB2019"
  cmp "$work/expected.csv" "$3/DMB2019.txt" || fail "$1 changed the existing schedule"
  run_with "$2" "$3/new2019"
  [[ $(ls -A "$3") == "$before" ]] || fail "$1 left a new file: $(ls -A "$3")"
  echo "linux_desktop: $1 left the schedule byte for byte and created nothing"
}
left_alone_runs "a game log that fails part-way" "$broken_log" "$work"
mkdir "$work/full"
mount -t tmpfs -o size=256k tmpfs "$work/full" || fail "no tmpfs could be mounted"
cp "$work/expected.csv" "$work/full/DMB2019.txt"
dd if=/dev/zero of="$work/full/filler" bs=4096 2>/dev/null || true
left_alone_runs "a full disk" "$game_log" "$work/full"

# A long conversion: a folder typed into "Open File" opens with its
# completion list closed; while the game log converts (the program is
# stopped part-way to look), the part of the main window where "Save File"
# lay shows the window's own face, as before the run.
mkdir "$work/history" "$work/history-schedule"
history_line=$(sed -n 5p "$game_log" | tr -d '\r')
awk -v line="$history_line" 'BEGIN { for (i = 0; i < 200000; i++) printf "%s\r\n", line }' \
  >"$work/history/GL1871.TXT"
below_button=("$client_x" $((client_y + 40)) "$client_w" $((client_h - 40)))
xdotool mousemove --sync 0 0
"$grab" "${below_button[@]}" "$work/idle.png"
xdotool mousemove --sync $((client_x + 80 + 75)) $((client_y + 10 + 10)) click 1
check_chooser_placement "$frame_x $frame_y" "Open File"
xdotool type --delay 40 "$work/history/"
for _ in $(seq 1 50); do completion_list_shown && break; sleep 0.1; done
completion_list_shown || fail "no completion list for a typed folder"
xdotool key Return
sleep 1
window_visible "Open File" || fail "Return on a typed folder closed \"Open File\""
completion_list_shown && fail "the completion list stayed open after the typed folder opened"
echo "linux_desktop: a typed folder opened with its completion list closed"
xdotool type --delay 15 GL1871.TXT
return_until_gone "Open File"
check_chooser_placement "$frame_x $frame_y" "Save File"
xdotool type --delay 15 "$work/history-schedule/1871"
return_until_gone "Save File"
# Converting has started once the program has a file open in the schedule's
# folder: the new schedule, which may have no name there yet.
for _ in $(seq 1 500); do
  ls -l "/proc/$velmarro_pid/fd" 2>/dev/null | grep -q -- "$work/history-schedule/" && break
  sleep 0.02
done
kill -STOP "$velmarro_pid"
"$grab" "${below_button[@]}" "$work/converting.png"
over=false
window_visible Brannick && over=true
kill -CONT "$velmarro_pid"
[[ $over == false ]] || fail "the conversion was over before it could be looked at"
if ! cmp -s "$work/idle.png" "$work/converting.png"; then
  cp "$work/idle.png" "$work/converting.png" "$build_dir/e2e/"
  fail "while converting, the main window shows something else than before the run:" \
    "$build_dir/e2e/idle.png and converting.png"
fi
wait_for_window Brannick >/dev/null
return_until_gone Brannick
"$converter" "$work/history/GL1871.TXT" "$work/history-expected.csv"
cmp "$work/history-expected.csv" "$work/history-schedule/1871.txt" ||
  fail "the long game log's schedule differs from velmarro-convert's"
echo "linux_desktop: while a long game log converted, the main window showed nothing of the chooser"

# A file that is not a game log leaves the schedule alone. (Qt's notice
# offers its text to no X tool; the conversion run's tests check its words,
# and wine_desktop.sh the Win32 notice's.)
not_a_game_log_runs() {  # FILE
  run_with "$1" "$schedule_typed"
  cmp "$work/expected.csv" "$schedule" || fail "$1 changed the existing schedule"
  run_with "$1" "$work/new2019"
  [[ ! -e $work/new2019.txt && ! -e $work/new2019 ]] || fail "$1 left a new schedule"
  echo "linux_desktop: $1, not a game log, left the schedule byte for byte and created nothing"
}
{ printf 'PK\003\004'; cat "$game_log"; } >"$work/logs/gl2019.zip"
not_a_game_log_runs "$work/logs/gl2019.zip"
: >"$work/logs/GL2016.TXT"
not_a_game_log_runs "$work/logs/GL2016.TXT"
iconv -f ASCII -t UTF-16LE "$game_log" | { printf '\377\376'; cat; } >"$work/logs/GL2017.TXT"
not_a_game_log_runs "$work/logs/GL2017.TXT"

# On an exFAT disk (exfat-fuse numbers one file anew for each spelling of
# its name), the game log chosen as the schedule under another case of its
# name is in use, and keeps its bytes.
mkdir "$work/exfat"
truncate -s 8M "$work/exfat.img"
exfat_loop=
if mkfs.exfat "$work/exfat.img" >/dev/null 2>&1 &&
  exfat_loop=$(losetup -f --show "$work/exfat.img" 2>/dev/null) &&
  mount.exfat-fuse "$exfat_loop" "$work/exfat" >/dev/null 2>&1; then
  mkdir "$work/exfat/Logs"
  cp "$game_log" "$work/exfat/Logs/GL2019.TXT"
  run_with "$work/exfat/Logs/GL2019.TXT" "$work/exfat/logs/gl2019.txt"
  cmp "$game_log" "$work/exfat/Logs/GL2019.TXT" ||
    fail "the game log chosen as the schedule under another case was written"
  [[ $(ls -A "$work/exfat/Logs") == GL2019.TXT ]] ||
    fail "on exFAT: left $(ls -A "$work/exfat/Logs")"
  umount "$work/exfat"
  echo "linux_desktop: on exFAT the game log chosen under another case kept its bytes"
else
  echo "linux_desktop: SKIP: no exFAT disk may be mounted here (exfat-fuse, a loop device)"
fi
[[ -z $exfat_loop ]] || losetup -d "$exfat_loop"
exfat_loop=

wmctrl -i -c "$main"
for _ in $(seq 1 50); do kill -0 "$velmarro_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$velmarro_pid" 2>/dev/null && fail "the program did not end after its window was closed"
status=0
wait "$velmarro_pid" || status=$?
[[ $status -eq 0 ]] || fail "the program ended with exit code $status: $(cat "$work/velmarro.log")"
echo "linux_desktop: closed with exit code 0"

left_behind=$(find "$work/config" -mindepth 1)
[[ -z $left_behind ]] || fail "the program wrote settings: $left_behind"
echo "linux_desktop: the settings folder is still empty"

# At twice the scale on a 1280 x 800 screen, the fixed place (300, 300) would
# put the frame's right part, close box and all, off the screen.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/small-display" 2>"$work/xvfb-small.log" &
pids+=($!)
for _ in $(seq 1 100); do [[ -s $work/small-display ]] && break; sleep 0.1; done
[[ -s $work/small-display ]] || fail "the second Xvfb did not start: $(cat "$work/xvfb-small.log")"
export DISPLAY=:$(head -n 1 "$work/small-display")
openbox --sm-disable >"$work/openbox-small.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
QT_SCALE_FACTOR=2 "$velmarro" >"$work/velmarro-scaled.log" 2>&1 &
scaled_pid=$!
pids+=("$scaled_pid")
main=$(wait_for_window Velmarro)
main_frame=$(frame_of "$main")
for _ in $(seq 1 30); do
  read -r frame_x frame_y frame_w frame_h <<<"$(geometry_of "$main_frame")"
  ((frame_x >= 0 && frame_y >= 0 && frame_x + frame_w <= 1280 && frame_y + frame_h <= 800)) && break
  sleep 0.2
done
((frame_x >= 0 && frame_y >= 0 && frame_x + frame_w <= 1280 && frame_y + frame_h <= 800)) ||
  fail "at twice the scale the frame lies at ($frame_x, $frame_y) ${frame_w}x$frame_h, off the 1280 x 800 screen"
read -r _ _ client_w client_h <<<"$(geometry_of "$main")"
[[ "$client_w x $client_h" == "740 x 200" ]] ||
  fail "at twice the scale the client area is $client_w x $client_h, expected 740 x 200"
wmctrl -i -c "$main"
status=0
for _ in $(seq 1 50); do kill -0 "$scaled_pid" 2>/dev/null || break; sleep 0.1; done
wait "$scaled_pid" || status=$?
[[ $status -eq 0 ]] || fail "the scaled program ended with exit code $status"
echo "linux_desktop: at twice the scale the frame lies at ($frame_x, $frame_y) ${frame_w}x$frame_h, on the 1280 x 800 screen; PASS"

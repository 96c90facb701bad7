#!/usr/bin/env bash
# Drives velmarro.exe under wine on a virtual X display, as a user would:
# the dialog's place and size, Esc ignored, a cancelled chooser of each kind,
# two runs through "Open File", "Save File" and the finish notice, the
# schedule compared byte for byte with the Linux converter's, two runs with
# the game log held by another program (hold_file.exe) that leave the
# schedule byte for byte and create no new one, as must a game log whose
# reading fails part-way (EIO, from a preloaded library) and a full disk (a
# small tmpfs: run as root), each with its notice, and a read-only schedule
# (left as it was, and said to be); so do files that are not
# game logs (a zip archive, an empty file, UTF-16 text), each named in the
# notice for what it is; names Windows takes for devices (AUX) refused as
# game log and schedule, never opened; a run with names from
# several scripts (Cyrillic, Greek, Chinese, an emoji) chosen and shown
# whole, and Alt+F4 ending the program with exit code 0. velmarro-convert.exe,
# converting the same game log, must write the same bytes too, and settle
# jobs by the files their names are.
#
#   tests/e2e/wine_desktop.sh WINDOWS_BIN_DIR LINUX_VELMARRO_CONVERT
#
# WINDOWS_BIN_DIR holds velmarro.exe, velmarro-convert.exe, window_probe.exe and
# hold_file.exe. Needs Xvfb,
# openbox, xdotool and wine. Window places are taken from wine itself
# (window_probe.exe asks GetWindowRect); openbox draws its own frame.
set -euo pipefail

bin=$(cd "$1" && pwd)
reference=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
export WINEDEBUG=-all

work=$(mktemp -d /tmp/velmarro-wine-e2e.XXXXXX)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  umount "$work/full" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[[ $(id -u) == 0 ]] || fail "run as root: a full disk is a tmpfs mounted here"
g++ -shared -fPIC -O2 -o "$work/failing_read.so" "$root/tests/support/failing_read.cpp" ||
  fail "the library that fails reads did not build"

# --- a virtual display with a window manager -------------------------------
# wine's desktop keeps the display of the session that made it: wait for any
# earlier session (a headless test run, say) to end first.
wineserver -w
display_number=90
while [[ -e /tmp/.X11-unix/X$display_number || -e /tmp/.X$display_number-lock ]]; do
  display_number=$((display_number + 1))
done
export DISPLAY=:$display_number
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

# --- helpers ---------------------------------------------------------------
probe() { wine "$bin/window_probe.exe" "$1" 2>/dev/null | tr -d '\r'; }

# Waits until a window of that caption exists; prints what the probe saw.
wait_for() {
  local report
  for _ in $(seq 150); do
    if report=$(probe "$1") && [[ -n $report ]]; then
      printf '%s\n' "$report"
      return 0
    fi
    sleep 0.2
  done
  fail "no window \"$1\" appeared"
}

wait_gone() {
  for _ in $(seq 100); do
    probe "$1" >/dev/null || return 0
    sleep 0.2
  done
  fail "window \"$1\" did not go away"
}

x_window() { xdotool search --name "^$1\$" | head -1; }

# Gives the X window of that caption the keyboard and sends it keys.
keys_to() {
  local window
  window=$(x_window "$1")
  [[ -n $window ]] || fail "no X window \"$1\""
  timeout 5 xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  shift
  xdotool "$@"
}

# A chooser is placed while it opens: on a busy machine the first look may
# come before that, so the place is looked at again for a while.
expect_window_at() {  # CAPTION X Y
  local report left top
  for _ in $(seq 25); do
    report=$(wait_for "$1")
    read -r _ left top _ <<<"$(grep '^window ' <<<"$report")"
    [[ $left == "$2" && $top == "$3" ]] && return 0
    sleep 0.2
  done
  fail "\"$1\" at ($left, $top), expected ($2, $3)"
}

# Dismisses the notice after checking its text.
expect_notice() {
  local report
  report=$(wait_for Brannick)
  grep '^child Static ' <<<"$report" | cut -d' ' -f9- | grep -qxF -- "$1" || fail "notice does not read \"$1\":"$'\n'"$report"
  [[ $(grep -c '^child Button ' <<<"$report") == 1 ]] || fail "the notice has more than an OK button"
  keys_to Brannick key Return
  wait_gone Brannick
}

choose_file() {  # CAPTION PATH
  local report
  expect_window_at "$1" 400 400
  report=$(probe "$1")
  grep -q '^child Button [0-9]* visible .* Open as &read-only$' <<<"$report" &&
    fail "\"$1\" offers a read-only check box"
  keys_to "$1" type --delay 20 "$2"
  keys_to "$1" key Return
  wait_gone "$1"
}

# --- a game log: three games on 161-field lines, one of them a tie ----------
game_line() {  # DATE NUMBER VISITOR HOME VISITOR_SCORE HOME_SCORE
  local fields=("\"$1\"" "\"$2\"" '"Sat"' "\"$3\"" '"AL"' 1 "\"$4\"" '"NL"' 1 "$5" "$6" 54)
  while ((${#fields[@]} < 160)); do
    if ((${#fields[@]} % 3 == 0)); then fields+=("\"x${#fields[@]}\""); else fields+=("${#fields[@]}"); fi
  done
  fields+=('"Y"')
  local IFS=,
  printf '%s\r\n' "${fields[*]}"
}
{
  game_line 20230401 0 NYA SFN 3 5
  game_line 20230401 1 BOS BAL 2 2
  game_line 20230402 2 NYA SFN 7 1
} >"$work/GL2023.TXT"
cp "$work/GL2023.TXT" "$work/game-log-before"
"$reference" "$work/GL2023.TXT" "$work/expected.csv" >/dev/null 2>&1 ||
  fail "the Linux converter failed on the game log"
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
game_log=$(windows_path "$work/GL2023.TXT")
schedule=$(windows_path "$work/schedule.csv")

# --- the command-line converter for Windows ---------------------------------
wine "$bin/velmarro-convert.exe" "$game_log" "$(windows_path "$work/converted.csv")" \
  >/dev/null 2>&1 </dev/null || fail "velmarro-convert.exe failed"
cmp "$work/expected.csv" "$work/converted.csv" ||
  fail "velmarro-convert.exe wrote another schedule than the Linux converter"
# One game log under two names (a hard link) converts for each; a schedule
# that is another job's, by a hard link, is refused before anything runs;
# schedules are replaced whole, with nothing left beside them.
mkdir "$work/logs" "$work/out"
cp "$work/GL2023.TXT" "$work/logs/GL2023.TXT"
ln "$work/logs/GL2023.TXT" "$work/logs/LINK.TXT"
printf 'earlier\r\n' >"$work/out/GL2023.csv"
wine "$bin/velmarro-convert.exe" -o "$(windows_path "$work/out")" \
  "$(windows_path "$work/logs/GL2023.TXT")" "$(windows_path "$work/logs/LINK.TXT")" \
  >/dev/null 2>&1 </dev/null || fail "velmarro-convert.exe failed on one game log under two names"
cmp "$work/expected.csv" "$work/out/GL2023.csv" && cmp "$work/expected.csv" "$work/out/LINK.csv" ||
  fail "velmarro-convert.exe did not convert a game log for each of its names"
[[ $(ls -A "$work/out" | wc -l) == 2 ]] || fail "velmarro-convert.exe left files beside its schedules"
rm "$work/out/LINK.csv"
ln "$work/out/GL2023.csv" "$work/out/LINK.csv"
if wine "$bin/velmarro-convert.exe" -o "$(windows_path "$work/out")" \
  "$(windows_path "$work/logs/GL2023.TXT")" "$(windows_path "$work/logs/LINK.TXT")" \
  >/dev/null 2>"$work/refused.log" </dev/null; then
  fail "velmarro-convert.exe wrote two jobs into one schedule"
fi
grep -q "goes there too" "$work/refused.log" ||
  fail "velmarro-convert.exe did not refuse a second job for one schedule: $(cat "$work/refused.log")"
# A schedule that is a symbolic link is replaced at its end.
printf 'earlier\r\n' >"$work/out/kept.csv"
ln -s kept.csv "$work/out/link.csv"
wine "$bin/velmarro-convert.exe" "$game_log" "$(windows_path "$work/out/link.csv")" \
  >/dev/null 2>&1 </dev/null || fail "velmarro-convert.exe failed on a schedule behind a link"
[[ -L $work/out/link.csv ]] && cmp "$work/expected.csv" "$work/out/kept.csv" ||
  fail "velmarro-convert.exe did not replace a linked schedule at its end"

# --- the dialog ------------------------------------------------------------
# The same game log, whose reading fails from its second game on.
cp "$work/GL2023.TXT" "$work/GL2022.TXT"
(cd "$work" && exec env LD_PRELOAD="$work/failing_read.so" \
  VELMARRO_FAILING_READ_FILE="$work/GL2022.TXT" VELMARRO_FAILING_READ_FROM=1000 \
  wine "$bin/velmarro.exe") >"$work/velmarro.log" 2>&1 &
velmarro=$!
pids+=("$velmarro")
dialog=$(wait_for Velmarro)
read -r _ left top _ <<<"$(grep '^window ' <<<"$dialog")"
[[ $left == 300 && $top == 300 ]] || fail "dialog at ($left, $top), expected (300, 300)"
read -r _ width height origin_x origin_y <<<"$(grep '^client ' <<<"$dialog")"
[[ ${width}x$height == 370x100 ]] || fail "client area ${width}x$height, expected 370x100"
read -r _ style _ <<<"$(grep '^style ' <<<"$dialog")"
# Caption, system menu, sizing border, minimize and maximize boxes; the
# dialog's own bits. The system adds WS_VISIBLE and WS_CLIPSIBLINGS.
((($style & 0xFFFFFF) == 0xCF0054)) || fail "dialog style $style"
read -r _ _ id _ b_left b_top b_right b_bottom text <<<"$(grep '^child Button ' <<<"$dialog")"
[[ $id == 100 && $text == "Create DMB Schedule File!!" ]] || fail "button: $id $text"
[[ $((b_left - origin_x)),$((b_top - origin_y)) == 80,10 ]] ||
  fail "button at ($((b_left - origin_x)), $((b_top - origin_y))) of the client area"
[[ $((b_right - b_left))x$((b_bottom - b_top)) == 150x20 ]] || fail "button size"

keys_to Velmarro key Escape
sleep 1
probe Velmarro >/dev/null || fail "Esc closed the dialog"
probe "Open File" >/dev/null && fail "Esc started a run"

# --- first run, with a cancel in each chooser ------------------------------
press_button() {
  local window
  window=$(x_window Velmarro)
  xdotool mousemove --window "$window" 155 20 click 1
}
# A chooser comes up in front, with the keyboard; it brings itself there as
# it opens, so give it a moment.
expect_active() {
  for _ in $(seq 25); do
    [[ $(xdotool getactivewindow 2>/dev/null) == "$(x_window "$1")" ]] && return 0
    sleep 0.2
  done
  fail "\"$1\" is not in front"
}

press_button
expect_window_at "Open File" 400 400
expect_active "Open File"
keys_to "Open File" key Escape
expect_notice "No file selected!"
choose_file "Open File" "$game_log"
expect_window_at "Save File" 400 400
expect_active "Save File"
keys_to "Save File" key Escape
expect_notice "No filename provided or selected!"
choose_file "Save File" "$schedule"
expect_notice "Finished with $game_log"
cmp "$work/expected.csv" "$work/schedule.csv" || fail "the schedule differs from the Linux converter's"

# --- second run onto the existing schedule: replaced, counted from 1 -------
press_button
choose_file "Open File" "$game_log"
choose_file "Save File" "$schedule"
expect_notice "Finished with $game_log"
cmp "$work/expected.csv" "$work/schedule.csv" || fail "the second run's schedule differs"
cmp "$work/game-log-before" "$work/GL2023.TXT" || fail "the game log was changed"

# --- a game log another program holds leaves the schedule alone -----------
mkfifo "$work/hold-input"
wine "$bin/hold_file.exe" "$game_log" <"$work/hold-input" >"$work/held.log" 2>&1 &
holder=$!
pids+=("$holder")
exec 7>"$work/hold-input"
for _ in $(seq 100); do grep -q held "$work/held.log" && break; sleep 0.2; done
grep -q held "$work/held.log" ||
  fail "hold_file.exe did not hold the game log: $(cat "$work/held.log")"
held_notice="Could not read $game_log: the file is in use or access is denied (error 70)"
press_button
choose_file "Open File" "$game_log"
choose_file "Save File" "$schedule"
expect_notice "$held_notice"
cmp "$work/expected.csv" "$work/schedule.csv" || fail "a held game log changed the schedule"
press_button
choose_file "Open File" "$game_log"
choose_file "Save File" "$(windows_path "$work/new.csv")"
expect_notice "$held_notice"
[[ ! -e $work/new.csv ]] || fail "a held game log left a new schedule behind"
exec 7>&-
wait "$holder" || fail "hold_file.exe failed: $(cat "$work/held.log")"

# --- neither a failed read nor a full disk costs the schedule ---------------
# The new schedule takes the old one's place only whole; the notice says
# what failed and what became of the schedule.
left_alone_runs() {  # GAME_LOG FOLDER FAILURE
  local before existing new_name
  before=$(ls -A "$2")
  existing=$(windows_path "$2/schedule.csv")
  new_name=$(windows_path "$2/new.csv")
  press_button
  choose_file "Open File" "$1"
  choose_file "Save File" "$existing"
  expect_notice "${3//SCHEDULE/$existing}; $existing is left as it was"
  cmp "$work/expected.csv" "$2/schedule.csv" || fail "$3: the schedule changed"
  press_button
  choose_file "Open File" "$1"
  choose_file "Save File" "$new_name"
  expect_notice "${3//SCHEDULE/$new_name}; no $new_name was written"
  [[ $(ls -A "$2") == "$before" ]] || fail "$3: a new file was left: $(ls -A "$2")"
}
broken_log=$(windows_path "$work/GL2022.TXT")
# wine tells EIO as a drive that is not ready.
left_alone_runs "$broken_log" "$work" \
  "Could not read $broken_log: the drive is not ready (error 71)"
mkdir "$work/full"
mount -t tmpfs -o size=256k tmpfs "$work/full" || fail "no tmpfs could be mounted"
cp "$work/expected.csv" "$work/full/schedule.csv"
dd if=/dev/zero of="$work/full/filler" bs=4096 2>/dev/null || true
left_alone_runs "$game_log" "$work/full" "Could not write SCHEDULE: the disk is full (error 61)"
# A schedule that may not be written is refused before anything begins,
# and the notice says so too.
cp "$work/expected.csv" "$work/read-only.csv"
chmod 444 "$work/read-only.csv"
read_only=$(windows_path "$work/read-only.csv")
press_button
choose_file "Open File" "$game_log"
choose_file "Save File" "$read_only"
expect_notice "Could not write $read_only: the file is in use or access is denied (error 70); \
$read_only is left as it was"
cmp "$work/expected.csv" "$work/read-only.csv" || fail "the read-only schedule changed"

# --- files that are not game logs leave the schedule alone ------------------
not_a_game_log_runs() {  # FILE WHY, with SCHEDULE in WHY for the schedule's path
  local target
  for target in "$schedule" "$(windows_path "$work/new.csv")"; do
    press_button
    choose_file "Open File" "$1"
    choose_file "Save File" "$target"
    expect_notice "Could not read $1: ${2//SCHEDULE/$target}"
  done
  cmp "$work/expected.csv" "$work/schedule.csv" || fail "$1 changed the schedule"
  [[ ! -e $work/new.csv ]] || fail "$1 left a new schedule behind"
}
{ printf 'PK\003\004'; cat "$work/GL2023.TXT"; } >"$work/gl2023.zip"
not_a_game_log_runs "$(windows_path "$work/gl2023.zip")" \
  "it is a zip archive, not a game log; unpack it first: unzip -p $(windows_path "$work/gl2023.zip") | velmarro-convert - SCHEDULE"
: >"$work/GL2020.TXT"
not_a_game_log_runs "$(windows_path "$work/GL2020.TXT")" "it is empty"
iconv -f ASCII -t UTF-16LE "$work/GL2023.TXT" | { printf '\377\376'; cat; } >"$work/GL2021.TXT"
not_a_game_log_runs "$(windows_path "$work/GL2021.TXT")" \
  "it is UTF-16 text (little-endian), not a game log: save it as plain text again (CSV)"

# --- names Windows takes for devices are neither read nor written ------------
# A port read as a game log would never answer; AUX.csv as a schedule would
# lose every row. The choosers add their extensions to what is typed.
press_button
choose_file "Open File" "$game_log"
choose_file "Save File" "$(windows_path "$work/AUX.csv")"
expect_notice "Could not write $(windows_path "$work/AUX.csv"): AUX is a device name on Windows"
press_button
choose_file "Open File" "$(windows_path "$work/aux")"
choose_file "Save File" "$schedule"
expect_notice "Could not read $(windows_path "$work/aux.txt"): AUX is a device name on Windows"
cmp "$work/expected.csv" "$work/schedule.csv" || fail "a device's name changed the schedule"

# --- a third run with names outside any one code page -----------------------
# The names are put into the choosers' name field as typed text (the
# virtual display's keyboard types no such letters); the program gets them
# from the chooser and shows them in its notice as they are.
type_name() {  # CAPTION PATH
  expect_window_at "$1" 400 400
  wine "$bin/window_probe.exe" "$1" --type "$name_field" "$2" 2>/dev/null ||
    fail "no name field in \"$1\": $(probe "$1")"
  keys_to "$1" key Return
  wait_gone "$1"
}
name_field=1148  # the chooser's file name box (cmb13)
mkdir "$work/Дмитрий ⚾"
cp "$work/GL2023.TXT" "$work/Дмитрий ⚾/GL Ωμέγα 棒球 🏟 Zoë.TXT"
named_game_log=$(windows_path "$work/Дмитрий ⚾/GL Ωμέγα 棒球 🏟 Zoë.TXT")
press_button
type_name "Open File" "$named_game_log"
type_name "Save File" "$(windows_path "$work/Дмитрий ⚾/Müller ß 日程.csv")"
expect_notice "Finished with $named_game_log"
cmp "$work/expected.csv" "$work/Дмитрий ⚾/Müller ß 日程.csv" ||
  fail "the schedule named outside the code page differs or is missing: $(ls "$work/Дмитрий ⚾")"

# --- Alt+F4 ends the program with 0 ----------------------------------------
keys_to Velmarro key alt+F4
for _ in $(seq 100); do kill -0 "$velmarro" 2>/dev/null || break; sleep 0.2; done
kill -0 "$velmarro" 2>/dev/null && fail "Alt+F4 did not end the program"
exit_code=0
wait "$velmarro" || exit_code=$?
[[ $exit_code == 0 ]] || fail "exit code $exit_code"
echo "PASS: velmarro.exe under wine"

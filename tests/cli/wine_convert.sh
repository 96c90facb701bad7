#!/usr/bin/env bash
# Runs velmarro-convert.exe under wine from a Unix shell, as a user would:
# standard streams redirected onto a game log (wine hands the program
# handles it cannot ask the volume of) are refused and leave the game log
# byte for byte; an interrupt or a kill half-way leaves no new file behind
# and the schedule as it was, and Ctrl-C never ends the run with 0, from the
# very start on; a long name is replaced as often as it is written; a
# replaced schedule keeps the attributes wine shows; a read-only one is
# refused with 70 and kept; a folder as game log or schedule is said to be
# one; an -o folder whose name ends in a space or dot is refused before any
# is made; names Windows takes for devices (CON, AUX, COM1, CONIN$, ...) are
# refused as schedules, game logs and folders, never read or waited for, and
# NUL takes a schedule and keeps nothing.
#
#   tests/cli/wine_convert.sh WINDOWS_BIN_DIR
set -euo pipefail

convert="$(cd "$1" && pwd)/velmarro-convert.exe"
export WINEDEBUG=-all

work=$(mktemp -d /tmp/velmarro-wine-convert.XXXXXX)
trap 'exec 7>&- 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Three games, the second a tie.
game_line() {  # DATE VISITOR HOME VISITOR_SCORE HOME_SCORE
  local fields=("\"$1\"" '"0"' '"Sat"' "\"$2\"" '"AL"' 1 "\"$3\"" '"NL"' 1 "$4" "$5")
  while ((${#fields[@]} < 161)); do fields+=("${#fields[@]}"); done
  local IFS=,
  printf '%s\r\n' "${fields[*]}"
}
{
  game_line 20230401 NYA SFN 3 5
  game_line 20230401 BOS BAL 2 2
  game_line 20230402 NYA SFN 7 1
} >GL.TXT
cp GL.TXT game-log-before
expected=$'1,"04/01/2023",0,"NYA","SFN",2,0\r\n3,"04/02/2023",0,"NYA","SFN",2,0\r'

# --- a game log behind a standard stream is never written -------------------
ln -s GL.TXT link.TXT
refused() {  # DESCRIPTION; runs "run" from the caller
  local status=0
  run 2>err.log || status=$?
  [[ $status == 1 ]] || fail "$1: exit status $status: $(cat err.log)"
  grep -q "will not write .*: it is one of the game logs to convert" err.log ||
    fail "$1: not refused: $(cat err.log)"
  cmp -s GL.TXT game-log-before || fail "$1: the game log was changed"
}
run() { wine "$convert" - GL.TXT <GL.TXT; }
refused "- GL.TXT < GL.TXT"
run() { wine "$convert" GL.TXT - >>GL.TXT; }
refused "GL.TXT - >> GL.TXT"
run() { wine "$convert" - - <>GL.TXT >&0; }
refused "- - <> GL.TXT >&0"
run() { wine "$convert" - link.TXT <GL.TXT; }
refused "- link.TXT < GL.TXT"
# Another file behind the same redirection is converted.
wine "$convert" - other.csv <GL.TXT 2>err.log || fail "- other.csv < GL.TXT: $(cat err.log)"
[[ $(cat other.csv) == "$expected" ]] || fail "- other.csv < GL.TXT wrote $(cat other.csv)"

# --- an interrupt half-way: no new file left, the schedule as it was --------
# The game log comes through a FIFO kept open, so the run waits half-way,
# its new file made, until it is interrupted.
interrupted() {  # SIGNAL
  rm -rf out && mkdir out && printf 'earlier\r\n' >out/s.csv && mkfifo fifo
  (
    status=0
    wine "$convert" - 'out\s.csv' <fifo 2>/dev/null || status=$?
    echo "$status" >status
  ) 2>/dev/null &
  local runner=$!
  exec 7>fifo
  head -c 2000 GL.TXT >&7
  for _ in $(seq 300); do
    compgen -G 'out/.velmarro-*' >/dev/null && break
    sleep 0.1
  done
  compgen -G 'out/.velmarro-*' >/dev/null || fail "$1: the run made no new file"
  kill -"$1" "$(pgrep -f "$convert - out" | head -1)"
  sleep 1
  exec 7>&-
  wait "$runner"
  rm fifo
  [[ $(ls -A out) == s.csv ]] || fail "$1: left $(ls -A out | tr '\n' ' ')"
  [[ $(cat out/s.csv) == earlier$'\r' ]] || fail "$1: the schedule was changed"
  cat status
}
status=$(interrupted INT)
[[ $status != 0 ]] || fail "Ctrl-C ended the run with 0"
status=$(interrupted TERM)
[[ $status != 0 ]] || fail "SIGTERM ended the run with 0"
interrupted KILL >/dev/null

# --- Ctrl-C from the very start ----------------------------------------------
# As a terminal sends it: SIGINT is not ignored (as a script's background job
# would have it). Before wine has its handler the signal ends the process
# (130); after, the program's own handler (58).
for delay in 0 0.1 0.2 0.35 0.6; do
  rm -rf out && mkdir out && printf 'earlier\r\n' >out/s.csv && mkfifo fifo
  env --default-signal=INT wine "$convert" - 'out\s.csv' <fifo 2>/dev/null &
  runner=$!
  exec 7>fifo
  sleep "$delay"
  kill -INT "$runner"
  for _ in $(seq 100); do
    kill -0 "$runner" 2>/dev/null || break
    sleep 0.1
  done
  exec 7>&-
  status=0
  wait "$runner" || status=$?
  rm fifo
  [[ $status != 0 ]] || fail "Ctrl-C $delay s after the start ended the run with 0"
  [[ $(ls -A out) == s.csv && $(cat out/s.csv) == earlier$'\r' ]] ||
    fail "Ctrl-C $delay s after the start: $(ls -A out | tr '\n' ' ')"
done

# --- a long name is replaced as often as it is written ----------------------
long=$(printf 'a%.0s' {1..220}).csv
for run in 1 2 3; do
  wine "$convert" GL.TXT "$long" 2>err.log || fail "a 220-character name, run $run: $(cat err.log)"
done
[[ $(cat "$long") == "$expected" ]] || fail "the long name holds $(cat "$long")"
[[ $(ls -A | grep -c velmarro) == 0 ]] || fail "new files left beside the long name"

# --- what a replaced schedule keeps, and a read-only one --------------------
# wine keeps a file's DOS attributes in user.DOSATTRIB: hidden and system.
printf 'earlier\r\n' >kept.csv
setfattr -n user.DOSATTRIB -v '"0x6"' kept.csv
wine "$convert" GL.TXT kept.csv 2>err.log || fail "kept.csv: $(cat err.log)"
[[ $(cat kept.csv) == "$expected" ]] || fail "kept.csv was not replaced"
attributes=$(wine attrib kept.csv | tr -d '\r' | cut -c1-12)
[[ $attributes == *S* && $attributes == *H* ]] || fail "kept.csv lost its attributes: $attributes"

printf 'read-only\r\n' >ro.csv
chmod 444 ro.csv
status=0
wine "$convert" GL.TXT ro.csv 2>err.log || status=$?
[[ $status == 1 ]] && grep -q "(error 70)" err.log ||
  fail "a read-only schedule: $status $(cat err.log)"
[[ $(cat ro.csv) == read-only$'\r' ]] || fail "the read-only schedule was changed"
[[ $(ls -A | grep -c velmarro) == 0 ]] || fail "new files left beside the read-only schedule"

# --- a folder as the game log or as the schedule ----------------------------
# Windows refuses to open one as access denied; it is told as a folder.
mkdir adir
for case in 'adir s.csv|read adir' 'GL.TXT adir|write adir'; do
  status=0
  wine "$convert" ${case%%|*} 2>err.log || status=$?
  [[ $status == 1 ]] && grep -q "cannot ${case#*|}: it is a folder (error 70)" err.log ||
    fail "a folder: ${case%%|*}: $status $(cat err.log)"
done
[[ ! -e s.csv && -z $(ls -A adir) ]] || fail "a folder: files were written"
rmdir adir

# --- an -o folder whose name ends in a space or dot -------------------------
# Windows would make it without them and then find no folder of that name.
for folder in 'sp ' 'made/dots.'; do
  status=0
  wine "$convert" -o "$folder" GL.TXT 2>err.log || status=$?
  [[ $status == 1 ]] &&
    grep -q "cannot make the folder $folder: the name is not allowed on that disk (error 75)" \
      err.log ||
    fail "-o '$folder': $status $(cat err.log)"
  [[ ! -e ${folder%% } && ! -e made ]] || fail "-o '$folder' made a folder: $(ls -A)"
done

# --- names Windows takes for devices -----------------------------------------
# A port or the console would be read or written for them; each run has a
# time limit, so one that waits for a device fails.
device_run() {  # EXPECTED_STATUS ARGUMENT...
  local expected=$1 status=0
  shift
  timeout -k 5 60 wine "$convert" "$@" 2>"$log" </dev/null || status=$?
  [[ $status == "$expected" ]] || fail "$*: exit status $status: $(cat "$log")"
}
log=$work/err.log
rm -rf out && mkdir out && cd out
cp ../GL.TXT .
for schedule in AUX.csv com1 'Con .txt' 'COM¹.csv' NUL.csv; do
  device_run 1 GL.TXT "$schedule"
  device=$(tr '[:lower:]' '[:upper:]' <<<"${schedule%%[. ]*}")
  grep -q "will not write $schedule: $device is a device name on Windows" "$log" ||
    fail "$schedule: $(cat "$log")"
done
for schedule in NUL 'nul .'; do
  device_run 0 GL.TXT "$schedule"
  grep -q "2 rows written to $schedule," "$log" || fail "$schedule: $(cat "$log")"
done
[[ $(ls -A) == GL.TXT ]] || fail "schedules named for devices left $(ls -A | tr '\n' ' ')"
device_run 1 -o made COM1 AUX CON NUL AUX.TXT lpt1.txt GL.TXT
for game_log in COM1 AUX CON NUL AUX.TXT lpt1.txt; do
  device=$(tr '[:lower:]' '[:upper:]' <<<"${game_log%%.*}")
  grep -q "will not read $game_log: $device is a device name on Windows" "$log" ||
    fail "the game log $game_log: $(cat "$log")"
done
[[ $(ls -A made) == GL.csv ]] || fail "game logs named for devices left $(ls -A made)"
for folder in CON 'new/aux.d'; do
  device_run 1 -o "$folder" GL.TXT
  grep -q "will not make the folder $folder: [A-Z]* is a device name on Windows" "$log" ||
    fail "-o $folder: $(cat "$log")"
done
[[ $(ls -A | tr '\n' ' ') == 'GL.TXT made ' ]] || fail "-o made $(ls -A | tr '\n' ' ')"
# In a console CONIN$ would wait for the keyboard and CONOUT$ take the rows.
for arguments in 'CONIN$ s.csv' 'conin$.txt s.csv' 'GL.TXT CONOUT$.csv'; do
  timeout -k 5 60 script -qec "wine '$convert' $arguments; echo status \$?" /dev/null \
    </dev/null >"$log" 2>&1 || fail "$arguments in a console: no end: $(cat "$log")"
  tr -d '\r\n' <"$log" | grep -q "is a device name on Windows.*status 1" ||
    fail "$arguments in a console: $(cat "$log")"
done
[[ $(ls -A | tr '\n' ' ') == 'GL.TXT made ' ]] ||
  fail "the console's names left $(ls -A | tr '\n' ' ')"
cd ..

echo "PASS: velmarro-convert.exe under wine"

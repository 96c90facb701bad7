#!/usr/bin/env bash
# velmarro-convert.exe under wine with names in the code page of a western
# Windows (é, ë, ä, ß) and outside it (Cyrillic, Greek, Chinese, emoji), for
# files and folders: a game log, its derived schedule, a schedule named, -o
# DIR made and existing, and standard input and output. Each schedule must
# be byte for byte the Linux converter's, under the name and in the folder
# expected, and the messages must name it as it was given, redirected and in
# a console alike. Both programs carry a manifest asking for the UTF-8 code
# page and long paths and for nothing else. A copy whose manifest asks for no
# code page stands for a system that ignores it (Windows before 1903): a name
# in its code page still works and one outside it is refused, unwritten.
#
#   tests/e2e/wine_names.sh WINDOWS_BIN_DIR LINUX_VELMARRO_CONVERT
#
# Needs wine and wrestool (icoutils). Runs headless.
set -euo pipefail

bin=$(cd "$1" && pwd)
reference=$2
export WINEDEBUG=-all LC_ALL=C.UTF-8
unset DISPLAY

work=$(mktemp -d /tmp/velmarro-wine-names.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# --- the manifests -----------------------------------------------------------
for program in velmarro velmarro-convert; do
  manifest=$(wrestool -x --raw --type=24 --name=1 "$bin/$program.exe" | tr '\r\n' '  ')
  [[ $(wrestool -l --type=24 "$bin/$program.exe" | wc -l) == 1 ]] ||
    fail "$program.exe does not carry exactly one manifest"
  grep -q '<activeCodePage[^>]*>UTF-8</activeCodePage>' <<<"$manifest" ||
    fail "$program.exe's manifest does not ask for the UTF-8 code page"
  grep -q '<longPathAware[^>]*>true</longPathAware>' <<<"$manifest" ||
    fail "$program.exe's manifest is not aware of long paths"
  # No version 6 of the common controls (visual styles), no DPI awareness,
  # no other request of any kind.
  for unwanted in Common-Controls dependency dpiAware dpiAwareness trustInfo compatibility; do
    grep -qi "$unwanted" <<<"$manifest" && fail "$program.exe's manifest holds $unwanted"
  done
done
probe=$(wine "$bin/window_probe.exe" --code-page | tr -d '\r')
[[ $probe == "code page 65001" ]] || fail "a program with the manifest runs with $probe"

# --- the game logs -----------------------------------------------------------
game_line() {  # DATE NUMBER VISITOR HOME VISITOR_SCORE HOME_SCORE
  local fields=("\"$1\"" "\"$2\"" '"Sat"' "\"$3\"" '"AL"' 1 "\"$4\"" '"NL"' 1 "$5" "$6")
  while ((${#fields[@]} < 161)); do fields+=("${#fields[@]}"); done
  local IFS=,
  printf '%s\r\n' "${fields[*]}"
}
{
  game_line 20190320 0 SEA OAK 9 7
  game_line 20190321 0 SEA OAK 5 4
  game_line 20190328 0 BAL NYA 2 2
} >"$work/game-log"
"$reference" "$work/game-log" "$work/expected.csv" 2>/dev/null ||
  { echo "FAIL: the Linux converter failed" >&2; exit 1; }
cp "$work/game-log" "$work/game-log-before"

windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Runs velmarro-convert.exe in $work/run with its arguments, as Windows
# names; stderr lands in $work/messages.
convert() {
  (cd "$work/run" && wine "$bin/velmarro-convert.exe" "$@") 2>"$work/messages" </dev/null
}

expect_schedule() {  # FILE WHAT
  if [[ ! -f $1 ]]; then
    fail "$2: no schedule at ${1#"$work/run/"}; the folder holds: $(ls -A "$(dirname "$1")")"
  elif ! cmp -s "$work/expected.csv" "$1"; then
    fail "$2: ${1#"$work/run/"} differs from the Linux converter's schedule"
  fi
}

# Lines end in CR LF, as a Windows program's standard error writes them.
expect_message() {  # TEXT WHAT
  tr -d '\r' <"$work/messages" | grep -qxF -- "$1" ||
    fail "$2: the messages do not read \"$1\": $(cat "$work/messages")"
}

# One set of cases for a folder and a game log named with letters of one
# kind: each name appears in the folder's, the game log's and the
# schedule's name, and in what is said about them.
try_names() {  # WHAT FOLDER STEM
  local what=$1 folder=$2 stem=$3
  rm -rf "$work/run"
  mkdir -p "$work/run/$folder"
  cp "$work/game-log" "$work/run/$folder/$stem.TXT"
  local game_log="$folder\\$stem.TXT"
  local read="3 games read, 2 rows written to"

  convert "$game_log" || fail "$what: derived schedule failed: $(cat "$work/messages")"
  expect_schedule "$work/run/$folder/$stem.csv" "$what, derived"
  expect_message "$game_log: $read $folder\\$stem.csv, 1 tie left out" "$what, derived"

  local absolute
  absolute=$(windows_path "$work/run/$folder/$stem.TXT")
  convert "$absolute" || fail "$what: derived from a full path failed: $(cat "$work/messages")"
  expect_message "$absolute: $read ${absolute%.TXT}.csv, 1 tie left out" "$what, full path"

  convert "$game_log" "$folder\\$stem schedule.csv" ||
    fail "$what: a schedule named failed: $(cat "$work/messages")"
  expect_schedule "$work/run/$folder/$stem schedule.csv" "$what, named"
  expect_message "$game_log: $read $folder\\$stem schedule.csv, 1 tie left out" "$what, named"
  # Once more: an existing schedule is replaced, and nothing is left beside it.
  convert "$game_log" "$folder\\$stem schedule.csv" || fail "$what: replacing failed"
  expect_schedule "$work/run/$folder/$stem schedule.csv" "$what, replaced"

  convert -o "$folder\\$stem made\\$stem" "$game_log" ||
    fail "$what: -o with a new folder failed: $(cat "$work/messages")"
  expect_schedule "$work/run/$folder/$stem made/$stem/$stem.csv" "$what, -o made"
  expect_message "$game_log: $read $folder\\$stem made\\$stem\\$stem.csv, 1 tie left out" \
    "$what, -o made"
  convert -o "$folder" "$game_log" || fail "$what: -o with an existing folder failed"
  expect_message "$game_log: $read $folder\\$stem.csv, 1 tie left out" "$what, -o existing"

  (cd "$work/run" && wine "$bin/velmarro-convert.exe" - "$folder\\$stem piped.csv") \
    <"$work/game-log" 2>"$work/messages" || fail "$what: standard input failed"
  expect_schedule "$work/run/$folder/$stem piped.csv" "$what, standard input"
  expect_message "standard input: $read $folder\\$stem piped.csv, 1 tie left out" \
    "$what, standard input"
  (cd "$work/run" && wine "$bin/velmarro-convert.exe" "$game_log" -) \
    >"$work/run/stdout.csv" 2>"$work/messages" </dev/null || fail "$what: standard output failed"
  expect_schedule "$work/run/stdout.csv" "$what, standard output"
  expect_message "$game_log: $read standard output, 1 tie left out" "$what, standard output"

  if convert "$folder\\$stem missing.TXT"; then fail "$what: a missing game log converted"; fi
  expect_message \
    "velmarro-convert: cannot read $folder\\$stem missing.TXT: the file does not exist (error 53)" \
    "$what, missing"

  # A console shows the message's characters whatever its own code page:
  # wine's console draws on a pseudo-terminal, in UTF-8, 80 columns wide
  # (its lines are joined again here). It draws a character outside the
  # first 65,536 in two halves, which no terminal shows, so those are left out.
  if ! grep -qP '[\x{10000}-\x{10FFFF}]' <<<"$stem"; then
    (cd "$work/run" && script -qec "wine '$bin/velmarro-convert.exe' '$game_log' '$stem.csv'" \
      /dev/null) </dev/null >"$work/console" 2>&1 ||
      fail "$what: in a console: $(cat "$work/console")"
    sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$work/console" | tr -d '\r\n' |
      grep -qF "$game_log: $read $stem.csv, 1 tie left out" ||
      fail "$what: a console shows: $(cat "$work/console")"
  fi

  cmp -s "$work/game-log-before" "$work/run/$folder/$stem.TXT" ||
    fail "$what: the game log was changed"
  local strays
  strays=$(find "$work/run" -name '.*' | wc -l)
  [[ $strays == 0 ]] || fail "$what: files were left beside the schedules"
}

try_names "letters in the code page" "Müller ä" "Zoë GL2019 ßé"
try_names "Cyrillic" "Дмитрий" "Дмитрий GL2019"
try_names "Greek" "Ομάδα" "Ωμέγα GL2019"
try_names "Chinese" "棒球" "棒球 GL2019"
try_names "emoji" "⚾ games" "🏟 GL2019"

# --- names that differ only in case ---------------------------------------------
# Windows takes "Ärger.csv" and "ärger.csv" for one file, as it does
# "GL.csv" and "gl.csv": the second job's schedule is refused, not written
# over the first one's.
rm -rf "$work/run"
mkdir -p "$work/run"
for name in Ärger.TXT ärger.txt Ωμέγα.TXT ωμέγα.txt; do cp "$work/game-log" "$work/run/$name"; done
if convert -o out Ärger.TXT ärger.txt Ωμέγα.TXT ωμέγα.txt; then
  fail "schedules that are one file were both written"
fi
for pair in 'Ärger ärger' 'Ωμέγα ωμέγα'; do
  read -r first second <<<"$pair"
  expect_message \
    "velmarro-convert: will not write out\\$second.csv: the schedule of $first.TXT goes there too" \
    "case"
done
[[ $(ls "$work/run/out") == $'Ärger.csv\nΩμέγα.csv' ]] ||
  fail "case: out holds $(ls "$work/run/out")"

# --- a console with a code page of its own ------------------------------------
# Code page 850 has no Greek letters: the message shows them all the same,
# and the console keeps its code page after the run.
cp "$bin/velmarro-convert.exe" "$work/run/"
(cd "$work/run" &&
  script -qec "wine cmd /c 'chcp 850 & velmarro-convert.exe Ωμέγα.TXT console.csv & chcp'" \
    /dev/null) </dev/null >"$work/console" 2>&1 || true
sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$work/console" | tr -d '\r' >"$work/console.text"
grep -qxF "Ωμέγα.TXT: 3 games read, 2 rows written to console.csv, 1 tie left out" \
  "$work/console.text" || fail "code page 850: the console shows: $(cat "$work/console.text")"
[[ $(grep -c '^Active code page: 850$' "$work/console.text") == 2 ]] ||
  fail "code page 850: not kept: $(cat "$work/console.text")"

# --- a path longer than 260 characters ----------------------------------------
# The manifest lets Windows take one in an ANSI call where long paths are
# enabled (Windows 10 version 1607 on, by policy); wine's ANSI calls take
# none, whatever the manifest. There the run must fail and say so.
rm -rf "$work/run"
long_folder=$work/run/$(printf 'd%.0s' {1..120})/$(printf 'Ä%.0s' {1..120})
mkdir -p "$long_folder"
cp "$work/game-log" "$long_folder/GL.TXT"
if convert "$(windows_path "$long_folder/GL.TXT")"; then
  expect_schedule "$long_folder/GL.csv" "a long path"
else
  grep -q "^velmarro-convert: cannot read .*GL.TXT: the path is not valid (error 75)" \
    "$work/messages" || fail "a long path fails without saying so: $(cat "$work/messages")"
  [[ $(ls "$long_folder") == GL.TXT ]] || fail "a long path that failed left files"
fi

# --- a system that ignores the manifest ---------------------------------------
# The same program asking for no code page runs with Windows-1252, as a
# western Windows before version 1903 would give it.
mkdir -p "$work/legacy"
python3 - "$bin/velmarro-convert.exe" "$work/legacy/velmarro-convert.exe" <<'EOF'
import sys
program = open(sys.argv[1], "rb").read()
asked = b">UTF-8</activeCodePage>"
assert program.count(asked) == 1
open(sys.argv[2], "wb").write(program.replace(asked, b">-----</activeCodePage>"))
EOF
# Its messages are bytes in that code page, as it writes them.
legacy() {
  local status=0
  (cd "$work/run" && wine "$work/legacy/velmarro-convert.exe" "$@") 2>"$work/messages.1252" \
    </dev/null || status=$?
  iconv -f CP1252 -t UTF-8 "$work/messages.1252" >"$work/messages"
  return $status
}
rm -rf "$work/run"
mkdir -p "$work/run/Müller" "$work/run/Дмитрий"
cp "$work/game-log" "$work/run/Müller/Zoë GL2019.TXT"
cp "$work/game-log" "$work/run/Дмитрий/Дмитрий GL2019.TXT"
legacy 'Müller\Zoë GL2019.TXT' || fail "code page 1252: Zoë failed: $(cat "$work/messages")"
expect_schedule "$work/run/Müller/Zoë GL2019.csv" "code page 1252"
expect_message \
  'Müller\Zoë GL2019.TXT: 3 games read, 2 rows written to Müller\Zoë GL2019.csv, 1 tie left out' \
  "code page 1252"
legacy -o 'Müller\ä' 'Müller\Zoë GL2019.TXT' || fail "code page 1252: -o failed"
expect_schedule "$work/run/Müller/ä/Zoë GL2019.csv" "code page 1252, -o"
# "łódź" would arrive as "lódz", in best fit.
for arguments in 'Дмитрий\Дмитрий GL2019.TXT' 'Müller\Zoë GL2019.TXT|Дмитрий.csv' \
  'Müller\Zoë GL2019.TXT|łódź.csv' '-o|Ωμέγα|Müller\Zoë GL2019.TXT'; do
  IFS='|' read -r -a words <<<"$arguments"
  if legacy "${words[@]}"; then fail "code page 1252: ${words[*]} was converted"; fi
  grep -q "this system's code page (1252) cannot hold" "$work/messages" ||
    fail "code page 1252: ${words[*]} is not refused clearly: $(cat "$work/messages")"
done
[[ $(find "$work/run" -name '*.csv' | wc -l) == 2 ]] ||
  fail "code page 1252: a refused name was written: $(find "$work/run" -name '*.csv')"
ls "$work/run" | grep -q '?' && fail "code page 1252: a name with question marks was made"
# The program's own folder may hold any letters: only its arguments count.
mkdir -p "$work/legacy/Дмитрий"
cp "$work/legacy/velmarro-convert.exe" "$work/legacy/Дмитрий/"
(cd "$work/run/Müller" &&
  wine "$(windows_path "$work/legacy/Дмитрий/velmarro-convert.exe")" 'Zoë GL2019.TXT' own.csv) \
  2>"$work/messages" </dev/null ||
  fail "code page 1252: a program in a folder outside it refuses: $(cat "$work/messages")"
expect_schedule "$work/run/Müller/own.csv" "code page 1252, the program's folder"

((failures == 0)) || { echo "wine_names: $failures failures" >&2; exit 1; }
echo "PASS: names under wine"

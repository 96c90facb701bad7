#!/usr/bin/env bash
# velmarro-convert's completions: bash's driven word by word as bash drives
# it, fish's asked with `complete -C`, zsh's parsed; and the options each
# offers are the options --help lists, so a new option cannot be left out.
#
#   tests/packaging/shell_completions_test.sh VELMARRO_CONVERT COMPLETIONS_DIR
set -euo pipefail

[[ $# -eq 2 ]] || { echo "usage: $0 VELMARRO_CONVERT COMPLETIONS_DIR" >&2; exit 2; }
convert=$(realpath "$1")
completions=$(realpath "$2")
failures=0
fail() {
  echo "shell_completions: FAIL: $*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/files"
cd "$work/files"
mkdir logs out
touch GL2019.TXT gl2018.txt 2019SKED.TXT notes.md other.csv logs/GL1999.TXT

# Every option --help lists (at the start of its own line), one per line,
# sorted.
"$convert" --help | grep -oE '^  (-[a-z]|--[a-z-]+)(, --[a-z-]+)?' | tr -d ' ' | tr ',' '\n' |
  sort >../help-options

# bash: what COMPREPLY holds, sorted and on one line, for the words given.
bash_completes() {
  bash -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _velmarro_convert
    printf "%s\n" "${COMPREPLY[@]}" | sort | paste -sd " "' \
    bash "$completions/velmarro-convert.bash" velmarro-convert "$@"
}

registered=$(bash -c 'source "$1"; complete -p velmarro-convert' bash "$completions/velmarro-convert.bash")
[[ $registered == "complete -F _velmarro_convert velmarro-convert" ]] ||
  fail "bash registers \"$registered\""

bash_completes - | tr ' ' '\n' | grep . | sort >../bash-options
cmp -s ../help-options ../bash-options ||
  fail "bash offers other options than --help lists: $(diff ../help-options ../bash-options | grep '^[<>]' | paste -sd ' ')"

# The words typed, then what bash must offer for the last one.
while IFS='|' read -r words expected; do
  read -ra typed <<<"$words"
  [[ $words == *' ' ]] && typed+=("")
  got=$(bash_completes "${typed[@]}")
  [[ $got == "$expected" ]] || fail "bash completes \"velmarro-convert $words\" as \"$got\", not \"$expected\""
done <<'CASES'
 |2019SKED.TXT GL2019.TXT gl2018.txt logs out
g|gl2018.txt
G|GL2019.TXT
n|notes.md
logs/|logs/GL1999.TXT
--se|--season
--season |
--season 19|
-j |
--jobs 4 |2019SKED.TXT GL2019.TXT gl2018.txt logs out
-o |logs out
-o l|logs
-o out |2019SKED.TXT GL2019.TXT gl2018.txt logs out
-o out GL2019.TXT |2019SKED.TXT GL2019.TXT gl2018.txt logs out
GL2019.TXT |2019SKED.TXT GL2019.TXT gl2018.txt logs notes.md other.csv out
--season 1995 GL2019.TXT o|other.csv out
CASES

if command -v fish >/dev/null; then
  fish -n "$completions/velmarro-convert.fish" || fail "fish cannot parse its completion"
  fish_completes() {
    fish -c 'source $argv[1]; complete -C"$argv[2]"' "$completions/velmarro-convert.fish" "$1" |
      cut -f1 | sort | paste -sd ' '
  }
  fish_completes "velmarro-convert --" | tr ' ' '\n' >../fish-long
  grep -- '^--' ../help-options | cmp -s - ../fish-long ||
    fail "fish offers other long options than --help lists: $(paste -sd ' ' ../fish-long)"
  got=$(fish_completes "velmarro-convert ")
  [[ $got == "2019SKED.TXT GL2019.TXT gl2018.txt logs/ out/" ]] ||
    fail "fish completes a game log as \"$got\""
  got=$(fish_completes "velmarro-convert -o ")
  [[ $got == "logs/ out/" ]] || fail "fish completes -o as \"$got\""
else
  fail "fish is not installed (scripts/setup installs it)"
fi

if command -v zsh >/dev/null; then
  zsh -n "$completions/_velmarro-convert" || fail "zsh cannot parse its completion"
  grep -oE "'(\(-[^)]*\))?(\{-[a-z],--[a-z-]+\}|-[a-z]|--[a-z-]+)" "$completions/_velmarro-convert" |
    sed -E "s/^'(\([^)]*\))?//; s/[{}]//g" | tr ',' '\n' | sort >../zsh-options
  cmp -s ../help-options ../zsh-options ||
    fail "zsh offers other options than --help lists: $(paste -sd ' ' ../zsh-options)"
else
  fail "zsh is not installed (scripts/setup installs it)"
fi

((failures == 0)) || exit 1
echo "shell_completions: PASS"

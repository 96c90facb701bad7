#!/usr/bin/env bash
# velmarro-convert.exe under wine: runs side by side on one game log all
# convert (it is read shared with other readers), and a schedule on
# standard output whose reader went away is error 77.
#   tests/e2e/wine_convert_sharing.sh WINDOWS_BIN_DIR
set -euo pipefail

convert="$(realpath "$1")/velmarro-convert.exe"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "wine_convert_sharing: $*" >&2; exit 1; }

line='20190320,0,"Thu","SEA","AL",1,"OAK","AL",1,9,7'
for ((i = 0; i < 20000; i++)); do printf '%s\r\n' "$line"; done > GL.TXT

pids=()
for i in 1 2 3 4 5 6; do
  wine "$convert" GL.TXT "s$i.csv" >/dev/null 2>"err$i" </dev/null & pids+=($!)
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || fail "run $((i + 1)) of six on one game log failed: $(cat "err$((i + 1))")"
done
for i in 2 3 4 5 6; do cmp -s s1.csv "s$i.csv" || fail "s$i.csv differs from s1.csv"; done

wine "$convert" GL.TXT - 2>pipe.err </dev/null | head -c 1 >/dev/null || true
grep -q "cannot write standard output: the pipe was closed by its reader (error 77)" pipe.err ||
  fail "a pipe whose reader left is not error 77: $(grep -v '^[0-9a-f]\{4\}:' pipe.err)"
echo "wine_convert_sharing: passed"

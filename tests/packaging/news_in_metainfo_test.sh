#!/usr/bin/env bash
# Every item of NEWS's newest release stands whole in the metainfo's release
# notes: appstreamcli's news-to-metainfo cuts an item short at its first
# " (", taking what follows for the name of whoever wrote it.
#
#   tests/packaging/news_in_metainfo_test.sh NEWS METAINFO
set -euo pipefail
[[ $# -eq 2 ]] || { echo "usage: $0 NEWS METAINFO" >&2; exit 2; }

# The newest release's items, one per line, as XML writes their text.
items=$(awk '
  NR > 1 && /^Version / { exit }
  /^ \* / { if (item != "") print item; item = substr($0, 4); next }
  /^   [^ ]/ && item != "" { item = item " " substr($0, 4); next }
  { if (item != "") print item; item = "" }
  END { if (item != "") print item }' "$1" | sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g')
[[ -n $items ]] || { echo "news_in_metainfo: FAIL: no items in $1" >&2; exit 1; }

failed=0
while IFS= read -r item; do
  # A note is a paragraph, a feature or a fix an item of a list.
  grep -qF -e "<li>$item</li>" -e "<p>$item</p>" "$2" || {
    echo "news_in_metainfo: FAIL: not whole in the metainfo: $item" >&2
    failed=1
  }
done <<<"$items"
exit "$failed"

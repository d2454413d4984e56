#!/usr/bin/env bash
# Times the Word export of the demo's orders (3,000 records, every column)
# against the office converting an HTML page of the same table to .doc, in
# the same run and alternating, so both see the same machine load.  Both
# start their own office process; the figures are wall-clock seconds and
# the CPU seconds of the command and its children.  (The page opens as a
# web document, so the converter is named the Word 97 export filter.)
#   bench/compare_word_export.sh KVPUBLIC [ROUNDS]
set -euo pipefail
kvpublic=$(realpath "$1")
rounds=${2:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$kvpublic" demo "$work/demo" > /dev/null
db="$work/demo/shop.db"
"$kvpublic" export --db "$db" --table orders --format html --output "$work/orders.html" --yes > /dev/null
profile="file://$work/convert-profile"
soffice "-env:UserInstallation=$profile" --headless --convert-to "doc:MS Word 97" --outdir "$work/warm" "$work/orders.html" \
  > /dev/null 2>&1 || true  # a first start makes the converter's profile
for round in $(seq "$rounds"); do
  /usr/bin/time -a -o "$work/times" -f "round $round  kvpublic export --format doc:   %e s wall, %U+%S s CPU" \
    "$kvpublic" export --db "$db" --table orders --format doc --output "$work/orders.doc" --yes > /dev/null
  /usr/bin/time -a -o "$work/times" -f "round $round  soffice --convert-to doc (HTML): %e s wall, %U+%S s CPU" \
    soffice "-env:UserInstallation=$profile" --headless --convert-to "doc:MS Word 97" --outdir "$work/converted" \
    "$work/orders.html" > /dev/null 2>&1
done
cat "$work/times"
ls -l "$work/orders.doc" "$work/converted/orders.doc" | awk '{print $5, $9}'

#!/usr/bin/env bash
# Mistakes made in the sources are refused by the generator with the file and line to edit, the nearest
# known name for a misspelt one, and a non-zero exit, before anything is written.
set -euo pipefail
python=$1 masterdata=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$masterdata" "$tmp/masterdata"
src="$tmp/masterdata/_src"
before=$(cat "$tmp/masterdata/Story_Items/"*.tsv | md5sum)
# The first item's price and seller, and the first condition that names バラ.
sed -i '0,/^price: 20$/s//price: 18O/' "$src/items.txt"
sed -i '0,/^seller: 花屋$/s//seller: 花や/' "$src/items.txt"
sed -i '0,/条件：バラ所持/s//条件：バフ所持/' "$src/lists.txt"
if out=$("$python" "$src/build.py" 2>&1); then
  echo "the generator accepted the mistakes"; exit 1
fi
for want in "items.txt:[0-9]*: price of バラ is '18O'" "items.txt:[0-9]*: unknown seller 花や (did you mean 花屋?)" \
            "lists.txt:[0-9]*: condition names unknown item バフ (did you mean バラ?)"; do
  grep -q "$want" <<<"$out" || { echo "missing: $want"; echo "$out"; exit 1; }
done
[ "$(cat "$tmp/masterdata/Story_Items/"*.tsv | md5sum)" = "$before" ] || { echo "files were written"; exit 1; }
echo "the generator refused all three with their lines"

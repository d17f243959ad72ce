#!/usr/bin/env bash
# The generator's check mode fails on a generated file edited by hand, naming it, and passes on a copy
# left as generated.
set -euo pipefail
python=$1 masterdata=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$masterdata" "$tmp/masterdata"
"$python" "$tmp/masterdata/_src/build.py" --check >/dev/null
file="$tmp/masterdata/Story_Master/settings.json"
printf ' ' >> "$file"
if out=$("$python" "$tmp/masterdata/_src/build.py" --check 2>&1); then
  echo "check passed on a hand-edited file"; exit 1
fi
grep -q "out of date: assets/masterdata/Story_Master/settings.json" <<<"$out" || { echo "$out"; exit 1; }
echo "check caught the hand edit"

#!/usr/bin/env bash
# Fills a throw-away slumride-server (SQLite in a temporary folder) with a scripted play of a few players'
# events and rows, and screenshots its /analytics page with headless Chromium into docs/.
#   scripts/analytics-screenshot.sh [build dir] [width]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
width=${2:-1100}
dir=$(mktemp -d /tmp/slumride-analytics-XXXXXX)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
token=operator-screenshot-credential
SLUMRIDE_OPERATOR_TOKEN=$token "$build/server/slumride-server" --db "sqlite:$dir/cloud.sqlite" --port 0 >"$dir/out" &
pid=$!
for _ in $(seq 50); do grep -q http "$dir/out" 2>/dev/null && break; sleep 0.1; done
url=$(grep -o 'http://[^ ]*' "$dir/out")
post() { curl -sf -o /dev/null -X POST -H 'Content-Type: application/json' "$@"; }
title='\tタイムスタンプ\tユーザーID\tOS\t端末\t解像度\t起動バージョン\t現バージョン\tメモリ使用量\tイベント名\tイベント情報1\tイベント情報2\tセーブデータ\t'
steps=("1章-1" "1章-1_End" "1章-2" "1章-2_End" "1章-3" "1章-3_End" "2章-1" "2章-1_End" "3章A-1" "3章A-1_End")
endings=("エンドA" "エンドB" "エンドC")
for p in $(seq 1 9); do
  signin=$(curl -sf -X POST -H 'Content-Type: application/json' -d '{}' "$url/v1/signin")
  tok=$(echo "$signin" | sed 's/.*"token":"\([0-9a-f]*\)".*/\1/')
  reach=$((10 - p + 1))
  events=""
  for s in $(seq 0 $((reach - 1))); do events="$events{\"name\":\"FunnelStep\",\"param\":\"Step\",\"value\":\"${steps[$s]}\"},"; done
  [ $reach -ge 4 ] && events="$events{\"name\":\"ChapterEnd\",\"param\":\"Chapter\",\"value\":\"一章\"},{\"name\":\"ScenarioEnd\",\"param\":\"ScenarioMain\",\"value\":\"0\"},"
  [ $reach -ge 8 ] && events="$events{\"name\":\"ChapterEnd\",\"param\":\"Chapter\",\"value\":\"二章\"},{\"name\":\"ScenarioEnd\",\"param\":\"ScenarioFL\",\"value\":\"1\"},"
  [ $reach -ge 9 ] && events="$events{\"name\":\"ScenarioEnd\",\"param\":\"Ending\",\"value\":\"${endings[$((p % 3))]}\"},"
  events="$events{\"name\":\"UserAction\",\"param\":\"Tap\",\"value\":\"StartButton\"}"
  post -H "Authorization: Bearer $tok" -d "{\"events\":[$events]}" "$url/v1/events"
  for d in $(seq 1 $((p % 5 + 1))); do
    day=$(printf '2026/12/%02d' $((20 + (p + d) % 10)))
    row="\\t$day 1$d:0$p:00\\tPLAYER-$p\\tLinux 6.1\\tDesktop\\t1080x1920\\t0.1.0\\t0.1.0\\t41.0MB/64.0MB\\tログイン\\t\\t\\tZ:周回(i)=$p\\tDeru(i)=$((p * 120))\\t言語=日本語\\t"
    post -d "{\"ssID\":\"slumride-analytics\",\"sheet\":\"001\",\"data\":\"$row\",\"title\":\"$title\",\"cell\":\"\",\"option\":\"\"}" "$url/gss"
  done
done
curl -sf -u "operator:$token" "$url/analytics" >"$dir/page.html"
chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size="$width,1500" \
  --screenshot="$PWD/docs/analytics-page.png" "file://$dir/page.html" >/dev/null 2>&1
echo "docs/analytics-page.png"

#!/usr/bin/env bash
# Start-up benchmark: starts the real game headless N times (default 10) for each case and prints
# min / median / max of the time to the opening scene's first frame and of the peak resident memory,
# next to the budgets. The first start of each case is a warm-up (disk cache) and is not counted.
#   bash scripts/bench-startup.sh [N] [--window]
# --window starts it in a window instead (under a display, e.g. xvfb-run), with the software renderer:
# the baked atlases' pages are then decoded and kept as textures, which the headless device, keeping
# no pixels, skips. SLUMRIDE_EXE picks another executable (default build/default/slumride).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=10
mode=--headless
for a in "$@"; do
  case "$a" in
    --window) mode=--software ;;
    *) runs=$a ;;
  esac
done
exe=${SLUMRIDE_EXE:-build/default/slumride}
if [ ! -x "$exe" ]; then
  echo "bench-startup: no $exe; build it first: cmake --preset default && cmake --build --preset default" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

summary() {  # min, median and max of the numbers given
  printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1}
    END {m = (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2
         printf "min %7.1f   median %7.1f   max %7.1f", a[1], m, a[NR]}'
}
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
verdict() { awk -v v="$1" -v b="$2" 'BEGIN {print (v < b) ? "within" : "OVER"}'; }

# case LABEL MS_BUDGET MB_BUDGET ARGS...
case_() {
  local label=$1 ms_budget=$2 mb_budget=$3
  shift 3
  local times=() peaks=() out
  "$exe" $mode --stats --prefs "$work/warm.sqlite" "$@" >/dev/null 2>&1
  for i in $(seq "$runs"); do
    out=$("$exe" $mode --stats --prefs "$work/run$i.sqlite" "$@" 2>&1)
    times+=("$(sed -n 's/.*first frame of .* after \([0-9.]*\) ms.*/\1/p' <<<"$out" | head -1)")
    peaks+=("$(sed -n 's/.*peak resident \([0-9.]*\) MB.*/\1/p' <<<"$out" | head -1)")
    if [ -z "${times[-1]}" ] || [ -z "${peaks[-1]}" ]; then
      echo "bench-startup: $label: the game did not report its figures:" >&2
      echo "$out" >&2
      exit 1
    fi
  done
  echo "$label, $runs starts ($mode):"
  if [ "$ms_budget" != "-" ]; then
    echo "  to first frame (ms): $(summary "${times[@]}")   budget $ms_budget: $(verdict "$(median "${times[@]}")" "$ms_budget")"
  fi
  echo "  peak resident (MB):  $(summary "${peaks[@]}")   budget $mb_budget: $(verdict "$(median "${peaks[@]}")" "$mb_budget")"
}

# The opening scene: the title once it exists, the gallery until then (the game picks it).
case_ "opening scene" 300 150 --frames 1
# The town after a picture book: a book gives its pages back when it closes, but the town is loaded
# ahead while the book is still open, so the town's first second is measured with the pages of the
# longest book (the ten of ending C) still held.
if [ -f "assets/scenes/スラム.json" ]; then
  case_ "town after a picture book" - 250 --pages シナリオEC- --scene スラム --frames 60
fi

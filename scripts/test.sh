#!/usr/bin/env bash
# Sets up, builds and runs every test: the optimized build (GCC), then the sanitizer build (Clang).
set -euo pipefail
cd "$(dirname "$0")/.."
# The compiler cache sees paths relative to the checkout, so a fresh clone elsewhere still hits it.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# Optional job count for building and testing (default: one per core), e.g. `scripts/test.sh 4`.
jobs=${1:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/test.sh [jobs]" >&2
  exit 2
fi
bash scripts/setup.sh
run_preset() {
  local preset=$1
  echo "== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: tests"
  # Tests that draw find a virtual display; the others ignore it.
  xvfb-run -a -s "-screen 0 1280x720x24" ctest --preset "$preset" -j "$jobs"
}
run_preset default
run_preset asan

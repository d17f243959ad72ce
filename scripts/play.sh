#!/usr/bin/env bash
# Sets up, builds and runs the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
# The compiler cache sees paths relative to the checkout, so a fresh clone elsewhere still hits it.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target slumride
exec build/default/slumride "$@"

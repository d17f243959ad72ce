#!/usr/bin/env bash
# Sets up, builds and runs the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target slumride
exec build/default/slumride "$@"

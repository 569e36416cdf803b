#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   scripts/test.sh [build folder] [extra cmake arguments...]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
"$here/scripts/build.sh" "$@"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300

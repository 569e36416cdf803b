#!/usr/bin/env bash
# Installs what is missing, configures and builds.
#   scripts/build.sh [build folder] [extra cmake arguments...]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
shift || true
"$here/scripts/install-deps.sh"
. "$here/scripts/compiler-cache.sh"
cmake -S "$here" -B "$build" -G Ninja "${compiler_cache_args[@]}" "$@" >/dev/null
ninja -C "$build" -j"${SUITE_JOBS:-$(nproc)}"

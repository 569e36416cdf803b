#!/usr/bin/env bash
# Configures a sanitizer build folder (nothing is built).
#   scripts/sanitizer-configure.sh <address|thread> <build folder>
# -O1 with line tables only: the usual sanitizer setting, and much quicker to
# build than the default -O2 -g on a small machine. No benchmarks.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/scripts/compiler-cache.sh"
cmake -S "$here" -B "$2" -G Ninja "${compiler_cache_args[@]}" -DSUITE_SANITIZE="$1" -DSUITE_BENCHMARKS=OFF \
  -DCMAKE_BUILD_TYPE=SanitizerCheck -DCMAKE_C_FLAGS_SANITIZERCHECK="-O1 -g1" \
  -DCMAKE_CXX_FLAGS_SANITIZERCHECK="-O1 -g1" >/dev/null

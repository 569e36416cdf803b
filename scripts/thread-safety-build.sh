#!/usr/bin/env bash
# Builds the suite's library with clang's thread-safety analysis in
# build-thread-safety/: every access to a field annotated as guarded must
# hold its lock, every function that expects a lock held is called with it.
# A finding fails the build. (Only the library: the programs and tests add
# no annotations.)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-thread-safety"
"$here/scripts/install-deps.sh"
. "$here/scripts/compiler-cache.sh"
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja "${compiler_cache_args[@]}" \
  -DCMAKE_BUILD_TYPE=Debug -DSUITE_THREAD_SAFETY=ON -DSUITE_QT=OFF -DSUITE_PROGRAMS=OFF \
  -DBUILD_TESTING=OFF -DSUITE_BENCHMARKS=OFF >/dev/null
ninja -C "$build" -j"${SUITE_JOBS:-$(nproc)}" mediasuite

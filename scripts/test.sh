#!/usr/bin/env bash
# Installs what is missing, builds and runs the tests.
#   scripts/test.sh
#       the whole suite in build/ (with a busy loop on one core, see
#       start_hog), the library built with clang's
#       thread-safety analysis (scripts/thread-safety-build.sh), the API
#       reference (scripts/build-docs.sh, into build/docs/), then the
#       sanitizer jobs: the programs of
#       scripts/sanitizer-test-programs.txt under AddressSanitizer+UBSan in
#       build-asan/ and under ThreadSanitizer in build-tsan/ (CI runs this).
#       SUITE_SANITIZER_JOBS=0 leaves the sanitizer jobs out.
#   scripts/test.sh <build folder> [extra cmake arguments...]
#       the whole suite in that folder only (for example a sanitizer build:
#       scripts/test.sh build-asan -DSUITE_SANITIZE=address)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

whole_suite() {
  local build="$1"
  "$here/scripts/build.sh" "$@"
  SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy \
    ctest --test-dir "$build" --output-on-failure -j"${SUITE_JOBS:-$(nproc)}" --timeout 300
}

# A busy loop on one core while the whole suite runs (CI's job): a test that
# asserts what depends on the machine's load (drop counts, wall times) fails
# here instead of now and then. SUITE_LOAD_HOG=0 leaves it out.
hog_pid=""
start_hog() {
  [ "${SUITE_LOAD_HOG:-1}" != 0 ] || return 0
  if command -v taskset >/dev/null; then
    taskset -c 0 bash -c 'while :; do :; done' &
  else
    bash -c 'while :; do :; done' &
  fi
  hog_pid=$!
  echo "== load: busy loop on one core (pid $hog_pid)"
}
stop_hog() {
  if [ -n "$hog_pid" ]; then
    kill "$hog_pid" 2>/dev/null || true
    wait "$hog_pid" 2>/dev/null || true
    hog_pid=""
  fi
}
trap stop_hog EXIT
trap 'stop_hog; exit 130' INT TERM
# Builds first (unloaded), then runs the tests with the busy loop.
suite_under_load() {
  local build="$1"
  "$here/scripts/build.sh" "$@" || return
  start_hog
  local status=0
  SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy \
    ctest --test-dir "$build" --output-on-failure -j"${SUITE_JOBS:-$(nproc)}" --timeout 300 || status=$?
  stop_hog
  return $status
}

if [ $# -gt 0 ]; then
  whole_suite "$@"
  exit
fi

# Every job runs; the result fails when any of them failed.
failed=()
step() {
  local name="$1"
  shift
  local start=$SECONDS
  echo "== $name"
  if "$@"; then
    echo "== $name passed ($((SECONDS - start)) s)"
  else
    echo "== $name FAILED ($((SECONDS - start)) s)"
    failed+=("$name")
  fi
}
step "whole suite (one core busy)" suite_under_load "$here/build"
step "thread-safety analysis" "$here/scripts/thread-safety-build.sh"
step "API reference (Doxygen, warning-free)" "$here/scripts/build-docs.sh"
if [ "${SUITE_SANITIZER_JOBS:-1}" != 0 ]; then
  step "AddressSanitizer+UBSan" "$here/scripts/sanitizer-tests.sh" address
  step "ThreadSanitizer" "$here/scripts/sanitizer-tests.sh" thread
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi

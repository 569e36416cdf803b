#!/usr/bin/env bash
# Installs what is missing, builds and runs the tests.
#   scripts/test.sh
#       the whole suite in build/, the library built with clang's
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
    ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 300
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
step "whole suite" whole_suite "$here/build"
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

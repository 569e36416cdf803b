#!/usr/bin/env bash
# Builds and runs the test programs listed in scripts/sanitizer-test-programs.txt
# under one sanitizer set, in a build folder of its own.
#   scripts/sanitizer-tests.sh <address|thread> [build folder]
# address: AddressSanitizer + UndefinedBehaviorSanitizer (LeakSanitizer on);
# thread: ThreadSanitizer. Only the listed programs are built.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
sanitizer="$1"
case "$sanitizer" in
  address) build="${2:-$here/build-asan}" ;;
  thread) build="${2:-$here/build-tsan}" ;;
  *) echo "usage: $0 <address|thread> [build folder]" >&2; exit 2 ;;
esac

mapfile -t programs < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$here/scripts/sanitizer-test-programs.txt" | grep -v '^$')
"$here/scripts/install-deps.sh"
"$here/scripts/sanitizer-configure.sh" "$sanitizer" "$build"
. "$here/scripts/compiler-cache.sh"
ninja -C "$build" -j"${SUITE_JOBS:-$(nproc)}" "${programs[@]}"

# Each test carries its program's name as a label.
labels="^($(IFS='|'; echo "${programs[*]}"))\$"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
# A sanitizer report ends the test program with a failure; UBSan's too.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
ctest --test-dir "$build" --output-on-failure -j"${SUITE_JOBS:-$(nproc)}" --timeout 900 -L "$labels"

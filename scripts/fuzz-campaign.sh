#!/usr/bin/env bash
# A long bad-input campaign, for use by hand: the memory-path bad-input test
# of tests/memio under AddressSanitizer+UBSan, seed after seed.
#   scripts/fuzz-campaign.sh [mutants per seed] [first seed] [minutes]
# Defaults: 2000 mutants a seed, seed 1, runs until stopped (minutes 0).
# Each seed's summary line goes to the terminal; a crash, sanitizer report,
# hang or failure without a text stops the campaign and leaves its output in
# build-asan/fuzz-<seed>.log. The same seed and count give the same mutants.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
mutants="${1:-2000}"
seed="${2:-1}"
minutes="${3:-0}"
build="$here/build-asan"

"$here/scripts/install-deps.sh"
"$here/scripts/sanitizer-configure.sh" address "$build"
ninja -C "$build" -j"${SUITE_JOBS:-$(nproc)}" memio_tests

export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$here/tests/support/lsan.supp"
deadline=$((SECONDS + minutes * 60))
while [ "$minutes" -eq 0 ] || [ $SECONDS -lt $deadline ]; do
  log="$build/fuzz-$seed.log"
  if SUITE_FUZZ_MUTANTS="$mutants" SUITE_FUZZ_SEED="$seed" \
      "$build/tests/memio_tests" --gtest_filter='*BadInputPlaysWhatItCanOrFailsClearly' >"$log" 2>&1; then
    grep '^bad input:' "$log"
    rm -f "$log"
  else
    echo "seed $seed failed; see $log" >&2
    exit 1
  fi
  seed=$((seed + 1))
done

#!/usr/bin/env bash
# CPU and peak memory of bitmapplay (the bitmap player window) playing the
# generated 30 s 1920x1080 30 fps H.264 + AAC clip at normal speed in a
# 960x540 window, to its end (--autoexit), with SDL's dummy audio driver.
# Prints CPU seconds (user + system), peak resident memory and wall time.
#
#   benchmarks/bitmapplay_benchmark.sh [build folder] [WxH]
#
# The build folder (default: build) must hold apps/bitmapplay/bitmapplay.
# Without DISPLAY the script starts its own Xvfb and stops it at the end.
# The clip is made once per build folder (benchmarks/media/).
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
size="${2:-960x540}"
program="$build/apps/bitmapplay/bitmapplay"
[[ -x "$program" ]] || { echo "no program at $program (build the bitmapplay target)" >&2; exit 2; }

source "$here/benchmarks/bench_common.sh"
bench_setup "$build"
export QT_QPA_PLATFORM=xcb

/usr/bin/time -f "%U %S %M %e" -o "$work/time" timeout 180 \
  "$program" --autoexit --audio-driver dummy --size "$size" "$clip" 2>"$work/err" ||
  { echo "bitmapplay failed:" >&2; cat "$work/err" >&2; exit 1; }
read -r user sys peak wall <"$work/time"
awk -v u="$user" -v s="$sys" -v m="$peak" -v w="$wall" -v size="$size" -v display="$DISPLAY" 'BEGIN {
  printf "bitmapplay, 30 s 1920x1080 30 fps H.264 + AAC in a %s window on %s, audio driver dummy\n", size, display
  printf "cpu_s %.2f (user %.2f, sys %.2f; %.3f per media s), peak_rss_MiB %.1f, wall_s %.1f\n", u + s, u, s, (u + s) / 30, m / 1024, w
}'

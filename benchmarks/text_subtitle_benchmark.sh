#!/usr/bin/env bash
# What drawing text subtitles costs: the 30 s 1920x1080 30 fps H.264 + AAC
# clip played with its subtitles off, with an ASS line moving every picture
# (the worst case) and with a static SubRip line (the usual case), by the
# bitmap back end converting at display and on decode and by the SDL back
# end in a 1920x1080 pop-up window on X. Each run is its own process
# (benchmarks/text_subtitle_benchmark); the runs of one back end alternate
# off, moving, static, so a change of the machine's load hits all three.
# Prints per back end the median CPU seconds (user + system) over the
# repeats, the spread, and the ratios to "off" (goal: at most 1.10), and
# the load average before and after.
#
# With --callgrind N it then counts instructions instead: each back end and
# case once under valgrind's callgrind for the first N pictures (no picture
# is dropped, so every run decodes and shows the same pictures), printing
# the totals and their ratios (which also count the threads' waiting, so
# they follow the wall time a little), the share of what the text subtitles
# add (drawing, decoding, the paused-text check; inclusive costs) and the
# ratio of the work with them to the work without them, 100 / (100 - share).
#
#   benchmarks/text_subtitle_benchmark.sh [build folder] [repeats] [--callgrind N]
#       [--players "bitmap ondecode sdl"]
#
# Without DISPLAY the script starts its own Xvfb. The render driver of the
# SDL runs is SDL's choice unless SDL_RENDER_DRIVER says otherwise.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build"
repeats=5
callgrind=0
players="bitmap ondecode sdl"
positional=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --callgrind) callgrind="$2"; shift 2 ;;
    --players) players="$2"; shift 2 ;;
    *)
      if [[ $positional -eq 0 ]]; then build="$(cd "$1" && pwd)"; else repeats="$1"; fi
      positional=$((positional + 1)); shift ;;
  esac
done
program="$build/benchmarks/text_subtitle_benchmark"
[[ -x "$program" ]] || { echo "no $program (build the text_subtitle_benchmark target)" >&2; exit 2; }

source "$here/benchmarks/bench_common.sh"
media="$build/benchmarks/media"
mkdir -p "$media"
work="$(mktemp -d)"
trap 'stop_display; rm -rf "$work"' EXIT
ensure_display "$work" || exit 2
export SDL_AUDIODRIVER=dummy
cases="off moving static"

# One run: its CPU seconds on stdout.
run_once() {
  local player="$1" subtitles="$2"
  local video=dummy
  [[ "$player" == sdl ]] && video=x11
  SDL_VIDEODRIVER="$video" timeout 300 "$program" --player "$player" --subtitles "$subtitles" \
    "$media" >"$work/run.out" 2>"$work/run.err" ||
    { echo "run $player/$subtitles failed:" >&2; cat "$work/run.err" >&2; exit 1; }
  sed -n 's/^cpu_s=\([^ ]*\) .*/\1/p' "$work/run.out"
}

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END {
  if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
spread() { tr ' ' '\n' | grep -v '^$' | sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END {
  printf "%.2f-%.2f", lo, hi }'; }

# Make the clips before anything is timed.
SDL_VIDEODRIVER=dummy "$program" --subtitles moving --pictures 1 "$media" >/dev/null
SDL_VIDEODRIVER=dummy "$program" --subtitles static --pictures 1 "$media" >/dev/null

echo "clip: 30 s 1920x1080 30 fps H.264 + AAC with an ASS track (moving) or a SubRip track (static)"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores); $repeats repeats"
printf "%-9s %-8s %9s %13s %8s\n" player case median_s range_s ratio
for player in $players; do
  declare -A samples=()
  for _ in $(seq 1 "$repeats"); do
    for c in $cases; do samples[$c]+=" $(run_once "$player" "$c")"; done
  done
  off="$(median <<<"${samples[off]}")"
  for c in $cases; do
    m="$(median <<<"${samples[$c]}")"
    printf "%-9s %-8s %9.2f %13s %8.3f\n" "$player" "$c" "$m" "$(spread <<<"${samples[$c]}")" \
      "$(awk -v a="$m" -v b="$off" 'BEGIN { print (b > 0 ? a / b : 0) }')"
  done
  unset samples
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "goal: moving / off and static / off at most 1.10"

[[ "$callgrind" -gt 0 ]] || exit 0
echo
echo "instructions (callgrind, first $callgrind pictures):"
printf "%-9s %-8s %16s %8s %12s %10s\n" player case instructions ratio subtitle_% work_ratio
for player in $players; do
  video=dummy
  [[ "$player" == sdl ]] && video=x11
  base=0
  for c in $cases; do
    out="$work/callgrind.$player.$c"
    SDL_VIDEODRIVER="$video" valgrind --tool=callgrind --callgrind-out-file="$out" \
      "$program" --player "$player" --subtitles "$c" --pictures "$callgrind" "$media" \
      >"$work/run.out" 2>"$work/valgrind.err" ||
      { echo "callgrind run $player/$c failed:" >&2; tail "$work/valgrind.err" >&2; exit 1; }
    total="$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out")"
    [[ "$c" == off ]] && base="$total"
    # Inclusive cost of what the text subtitles add: the drawing (the
    # largest of the nested drawing functions), the subtitle decoder thread
    # and the paused-text check.
    share="$(callgrind_annotate --inclusive=yes --threshold=100 "$out" 2>/dev/null | sed 's/,//g' |
      awk -v t="$total" '
        /TTextSubtitles::(BlendYUV420|RenderOverlay)\(|DrawTextSubtitles\(/ { if ($1 + 0 > draw) draw = $1 + 0 }
        /SubtitleThread\(void/ { if ($1 + 0 > decode) decode = $1 + 0 }
        /TTextSubtitles::ShownAt\(/ { if ($1 + 0 > look) look = $1 + 0 }
        END { printf "%.2f", (t > 0 ? 100 * (draw + decode + look) / t : 0) }')"
    printf "%-9s %-8s %16s %8.3f %12s %10.3f\n" "$player" "$c" "$total" \
      "$(awk -v a="$total" -v b="$base" 'BEGIN { print (b > 0 ? a / b : 0) }')" "$share" \
      "$(awk -v s="$share" 'BEGIN { print (s < 100 ? 100 / (100 - s) : 0) }')"
  done
done

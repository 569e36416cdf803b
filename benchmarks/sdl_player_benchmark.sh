#!/usr/bin/env bash
# CPU and memory of the SDL player against a reference, side by side in one
# run: a generated 30 s 1920x1080 30 fps H.264 + AAC clip played at normal
# speed
#   - by the suite's SDL player (apps/quickplay in a 1920x1080 pop-up window),
#   - by ffmpeg's command-line transcoder showing the same file in real time
#     through its SDL output device (video) while it decodes the sound into
#     the null muxer,
# on the same X display, the same SDL render driver, the same texture
# filtering and SDL's dummy audio driver. Prints CPU seconds (user + system) and peak resident memory of both
# runs and their ratios, then the player's statistics record: pictures shown,
# dropped pictures (early and late) and the largest |A-V|.
#
#   benchmarks/sdl_player_benchmark.sh [build folder] [render driver] [scale quality]
#
# The build folder (default: build) must hold apps/quickplay/quickplay; the
# render driver defaults to opengl. The scale quality (SDL's texture
# filtering: linear, the player's own choice, or nearest, the device's
# default) is given to both runs through SDL's environment, which outranks
# the hint the player sets: with llvmpipe, linear filtering of a 1080p
# picture costs far more than decoding it, so runs that differ in it compare
# the filters, not the players. Without DISPLAY the script starts its own
# Xvfb on a free display number and stops it at the end. The clip is made
# once per build folder (benchmarks/media/).
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
driver="${2:-opengl}"
quality="${3:-linear}"
player="$build/apps/quickplay/quickplay"
[[ -x "$player" ]] || { echo "no player program at $player (build the quickplay target)" >&2; exit 2; }

source "$here/benchmarks/bench_common.sh"
bench_setup "$build"

export SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER="$driver" SDL_RENDER_SCALE_QUALITY="$quality"
# Qt's window for the player stays hidden (pop-up mode) but needs X.
export QT_QPA_PLATFORM=xcb

# Runs "$@" under /usr/bin/time; writes "<user> <sys> <peak KiB> <wall>" to $1.
measure() {
  local out="$1"; shift
  /usr/bin/time -f "%U %S %M %e" -o "$out" timeout 180 "$@"
}

measure "$work/suite.time" "$player" --popup --audio-driver dummy --render-driver "$driver" \
  --size 1920x1080 --stats "$clip" >"$work/suite.out" 2>"$work/suite.err" ||
  { echo "suite player failed:" >&2; cat "$work/suite.err" >&2; exit 1; }
measure "$work/ref.time" ffmpeg -nostdin -hide_banner -loglevel error -re -i "$clip" \
  -map 0:v:0 -pix_fmt yuv420p -window_size 1920x1080 -f sdl2 "reference" \
  -map 0:a:0 -f null - >"$work/ref.out" 2>"$work/ref.err" ||
  { echo "reference failed:" >&2; cat "$work/ref.err" >&2; exit 1; }

read -r su ss sm sw <"$work/suite.time"
read -r ru rs rm rw <"$work/ref.time"
stats="$(grep -m1 '^shown=' "$work/suite.out" || true)"
field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p" <<<"$stats"; }

awk -v su="$su" -v ss="$ss" -v sm="$sm" -v sw="$sw" \
    -v ru="$ru" -v rs="$rs" -v rm="$rm" -v rw="$rw" \
    -v shown="$(field shown)" -v early="$(field early_drops)" -v late="$(field late_drops)" \
    -v maxav="$(field max_av_diff_ms)" -v meanav="$(field mean_av_diff_ms)" \
    -v driver="$driver" -v quality="$quality" -v display="$DISPLAY" 'BEGIN {
  sc = su + ss; rc = ru + rs
  printf "clip: 30 s 1920x1080 30 fps H.264 + AAC; display %s, render driver %s, scale quality %s, audio driver dummy\n", display, driver, quality
  printf "%-10s %10s %10s %10s %12s %8s\n", "run", "cpu_s", "user_s", "sys_s", "peak_rss_MiB", "wall_s"
  printf "%-10s %10.2f %10.2f %10.2f %12.1f %8.1f\n", "suite", sc, su, ss, sm / 1024, sw
  printf "%-10s %10.2f %10.2f %10.2f %12.1f %8.1f\n", "reference", rc, ru, rs, rm / 1024, rw
  printf "cpu ratio (suite / reference): %.2f\n", (rc > 0 ? sc / rc : 0)
  printf "peak memory ratio (suite / reference): %.2f\n", (rm > 0 ? sm / rm : 0)
  printf "suite pictures shown: %s, dropped: %d (early %s, late %s), largest |A-V|: %s ms (mean %s ms)\n", \
         shown, early + late, early, late, maxav, meanav
  goal = (sc <= rc && early + late == 0) ? "met" : "not met"
  printf "goal (cpu <= reference, no dropped picture): %s\n", goal
}'

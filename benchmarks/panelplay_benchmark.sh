#!/usr/bin/env bash
# What the panel player's window costs on top of the SDL player: panelplay
# and quickplay, side by side in one run, each playing a generated 30 s
# 1920x1080 30 fps H.264 + AAC clip at normal speed into a 1280x720 video
# area of its Qt window, on the same X display, the same SDL render driver
# and SDL's dummy audio driver. panelplay reads the clip through its
# memory-access path with the level meters on; the clip's tone swells and
# fades three times a second, so the meters have something to follow.
# Prints CPU seconds (user + system), peak resident memory and wall time of
# both, their ratios, both players' statistics and the level meters' update
# count and rate.
#
#   benchmarks/panelplay_benchmark.sh [build folder] [render driver]
#
# The build folder (default: build) must hold apps/panelplay/panelplay and
# apps/quickplay/quickplay; without a render driver each player takes
# SDL's default. Without DISPLAY the script starts its own Xvfb on a free
# display number and stops it at the end. The clip is made once per build
# folder (benchmarks/media/).
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
driver="${2:-}"
panel="$build/apps/panelplay/panelplay"
quick="$build/apps/quickplay/quickplay"
for program in "$panel" "$quick"; do
  [[ -x "$program" ]] || { echo "no program at $program (build it first)" >&2; exit 2; }
done

clip="$build/benchmarks/media/panel_bench_1080p30_30s.mp4"

# shellcheck source=bench_common.sh
source "$here/benchmarks/bench_common.sh"
make_panel_clip "$clip"
work="$(mktemp -d)"
trap 'stop_display; rm -rf "$work"' EXIT
ensure_display "$work" || exit 2

export SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb
if [[ -n "$driver" ]]; then export SDL_RENDER_DRIVER="$driver"; fi

# Runs "$@" under /usr/bin/time; writes "<user> <sys> <peak KiB> <wall>" to $1.
measure() {
  local out="$1"; shift
  /usr/bin/time -f "%U %S %M %e" -o "$out" timeout 180 "$@"
}

measure "$work/quick.time" "$quick" --audio-driver dummy --size 1280x720 --stats "$clip" \
  >"$work/quick.out" 2>"$work/quick.err" ||
  { echo "quickplay failed:" >&2; cat "$work/quick.err" >&2; exit 1; }
measure "$work/panel.time" "$panel" --audio-driver dummy --size 1280x720 --autoexit --stats "$clip" \
  >"$work/panel.out" 2>"$work/panel.err" ||
  { echo "panelplay failed:" >&2; cat "$work/panel.err" >&2; exit 1; }

read -r qu qs qm qw <"$work/quick.time"
read -r pu ps pm pw <"$work/panel.time"
qstats="$(grep -m1 '^shown=' "$work/quick.out" || true)"
pstats="$(grep -m1 '^shown=' "$work/panel.out" || true)"
field() { sed -n "s/.*$2=\([^ ]*\).*/\1/p" <<<"$1"; }

awk -v qu="$qu" -v qs="$qs" -v qm="$qm" -v qw="$qw" -v pu="$pu" -v ps="$ps" -v pm="$pm" -v pw="$pw" \
    -v qshown="$(field "$qstats" shown)" -v qlate="$(field "$qstats" late_drops)" \
    -v qearly="$(field "$qstats" early_drops)" -v qav="$(field "$qstats" max_av_diff_ms)" \
    -v pshown="$(field "$pstats" shown)" -v plate="$(field "$pstats" late_drops)" \
    -v pearly="$(field "$pstats" early_drops)" -v pav="$(field "$pstats" max_av_diff_ms)" \
    -v meters="$(field "$pstats" meter_updates)" -v rate="$(field "$pstats" meter_rate_per_s)" \
    -v driver="${driver:-default}" -v display="$DISPLAY" 'BEGIN {
  qc = qu + qs; pc = pu + ps
  printf "clip: 30 s 1920x1080 30 fps H.264 + AAC in a 1280x720 video area; display %s, render driver %s, audio driver dummy\n", display, driver
  printf "%-10s %8s %8s %8s %13s %8s %7s %11s %12s\n", "run", "cpu_s", "user_s", "sys_s", "peak_rss_MiB", "wall_s", "shown", "drops(e/l)", "max|A-V|_ms"
  printf "%-10s %8.2f %8.2f %8.2f %13.1f %8.1f %7s %11s %12s\n", "quickplay", qc, qu, qs, qm / 1024, qw, qshown, qearly "/" qlate, qav
  printf "%-10s %8.2f %8.2f %8.2f %13.1f %8.1f %7s %11s %12s\n", "panelplay", pc, pu, ps, pm / 1024, pw, pshown, pearly "/" plate, pav
  printf "cpu ratio (panelplay / quickplay): %.3f\n", (qc > 0 ? pc / qc : 0)
  printf "peak memory ratio (panelplay / quickplay): %.3f\n", (qm > 0 ? pm / qm : 0)
  printf "level meter updates: %s (%s per second of media)\n", meters, rate
  goal = (qc > 0 && pc <= qc * 1.10 && rate + 0 <= 30) ? "met" : "not met"
  printf "goal (cpu within 10%% of quickplay, meters at most 30 updates per second): %s\n", goal
}'

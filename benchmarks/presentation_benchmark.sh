#!/usr/bin/env bash
# Presentation cost of the SDL player against mpv's X11 output, side by side
# in one run on the same Xvfb (1920x1080), both in a 1920x1080 window, sound
# to SDL's dummy driver (the suite) and mpv's null output, on three generated
# 30 s clips: 1920x1080 30 fps H.264 + AAC, 1280x720 60 fps VP9 + Opus and
# 640x360 25 fps MPEG-4 + MP3. For each clip and player it prints
#   cpu_s     user + system CPU seconds of the whole process
#   rss_MiB   peak resident memory
#   shown     pictures shown; drops: pictures dropped (early + late)
#   maxAV     largest |A-V| in ms over the whole playback, meanAV its mean
#   setAV     largest |A-V| from one second after the first picture on
#   first_ms  first picture on screen, ms from the process's start
# and the suite/mpv ratios of CPU, memory and first picture, then the
# suite's start in steps (process start to Open, then ms from Open to: input
# open, streams probed, decoders open, first picture decoded, renderer made,
# first picture converted, on screen). mpv's first picture is timed by its
# script from the process's start too. With --threads
# it also prints the CPU seconds of each thread name of both players
# (sampled every half second from /proc, so threads that end between two
# samples lose their last half second).
#
# The embedded case (embedded): the suite (quickplay --wid) against
# `mpv --wid --vo=x11`, each drawing into a plain 1920x1080 X window that
# another program (benchmarks/plain_x_window) made, on the same three clips.
# The panel case (panel): panelplay playing the 1080p clip into its
# 1280x720 video panel, meters and log running, against mpv in a 1280x720
# window of its own. Both print the same columns and ratios; every case
# prints the load average after each clip.
#
# The one-core case (one-core, one_core_case below): both players pinned to
# core 0 (taskset -c 0) in a 1920x1080 pop-up on the 720p60 VP9 + Opus clip,
# each with --one-core-hogs busy loops pinned to the same core beside it
# (default 0; a list such as 0,2 runs each), printing for the suite and mpv:
# pictures shown of 1800, late and early drops, audio starvations (the
# suite: audio callbacks that found no sound in time; mpv: underrun messages
# in its log but the one at the end of the sound), the largest |A-V| from
# one second after the first picture on, CPU seconds, the suite's decoder
# quality changes (lowered/restored), and the suite/mpv ratios of pictures
# shown and of that |A-V|.
#
#   benchmarks/presentation_benchmark.sh [--runs N] [--threads] [--render-driver NAME]
#                                        [--clips 1080,720,360] [--one-core-hogs 0,2]
#                                        [--cases popup,embedded,panel,one-core] [build folder]
#
# The build folder (default: build) must hold apps/quickplay/quickplay,
# apps/panelplay/panelplay and benchmarks/plain_x_window. mpv
# (Debian's package) is installed with apt-get when it is missing. Without
# DISPLAY the script starts its own Xvfb and stops it at the end. The clips
# are made once per build folder (benchmarks/media/).
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
runs=1
threads=0
driver=""
clip_names="1080,720,360"
cases="popup,embedded,panel,one-core"
one_core_hogs="0"
build_arg=""
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --threads) threads=1; shift ;;
    --render-driver) driver="$2"; shift 2 ;;
    --clips) clip_names="$2"; shift 2 ;;
    --cases) cases="$2"; shift 2 ;;
    --one-core-hogs) one_core_hogs="$2"; shift 2 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) build_arg="$1"; shift ;;
  esac
done
build="$(cd "${build_arg:-$here/build}" && pwd)"
player="$build/apps/quickplay/quickplay"
[[ -x "$player" ]] || { echo "no player program at $player (build the quickplay target)" >&2; exit 2; }

if ! command -v mpv >/dev/null; then
  echo "installing mpv ..." >&2
  sudo_cmd=()
  [[ "$(id -u)" != 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q mpv >&2
fi

source "$here/benchmarks/bench_common.sh"
make_presentation_clips "$build/benchmarks/media"
bench_setup "$build"

export SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb
[[ -n "$driver" ]] && export SDL_RENDER_DRIVER="$driver"

# Samples the threads of the process whose pid is in $1 (once it is there)
# every half second until it ends; writes "<tid> <name> <cpu ticks>" lines of
# the last sample of each thread to $2.
sample_threads() {
  local pidfile="$1" out="$2" pid=""
  for _ in $(seq 1 100); do [[ -s "$pidfile" ]] && break; sleep 0.05; done
  pid="$(cat "$pidfile" 2>/dev/null)" || return 0
  declare -A last
  while [[ -d "/proc/$pid" ]]; do
    for stat in /proc/"$pid"/task/*/stat; do
      local line
      line="$(cat "$stat" 2>/dev/null)" || continue
      local tid="${line%% *}" name="${line#*(}"
      name="${name%)*}"
      local rest="${line##*) }"
      read -r -a f <<<"$rest"
      last[$tid]="$tid ${name// /_} $((f[11] + f[12]))"
    done
    sleep 0.5
  done
  printf '%s\n' "${last[@]}" >"$out"
}

# Runs "$@" (the player, as the process whose threads are sampled) under
# /usr/bin/time; "<user> <sys> <peak KiB> <wall>" goes to $1.time, its
# standard streams to $1.out and $1.err, the thread figures to $1.threads.
measure() {
  local base="$1"; shift
  rm -f "$base.pid"
  if ((threads)); then sample_threads "$base.pid" "$base.threads" & fi
  local sampler="${!:-}"
  /usr/bin/time -f "%U %S %M %e" -o "$base.time" timeout 180 \
    sh -c 'echo $$ >"$0"; exec "$@"' "$base.pid" "$@" >"$base.out" 2>"$base.err" || {
    echo "failed: $*" >&2; tail -5 "$base.err" >&2; return 1; }
  if ((threads)); then wait "$sampler" || true; fi
}

print_threads() {
  local label="$1" file="$2" ticks
  ticks="$(getconf CLK_TCK)"
  [[ -s "$file" ]] || return 0
  awk -v label="$label" -v tck="$ticks" '{ cpu[$2] += $3; n[$2]++ }
    END { for (k in cpu) printf "  %-6s %-18s threads %2d  cpu_s %6.2f\n", label, k, n[k], cpu[k] / tck }' \
    "$file" | sort -k6 -n -r
}

print_header() {
  echo "$1; display $DISPLAY, render driver ${SDL_RENDER_DRIVER:-default}, load: $(cut -d' ' -f1-3 /proc/loadavg)"
  printf "%-5s %-6s %7s %8s %6s %6s %7s %7s %7s %8s\n" \
    clip run cpu_s rss_MiB shown drops maxAV meanAV setAV first_ms
}

# The rows of one clip and run from the figures measure left in
# $work/suite.* and $work/mpv.*, their ratios, the suite's start in steps,
# the load average and with --threads the threads of both.
print_comparison() {
  local clip_name="$1" run="$2" suite_stats mpv_stats steps
  suite_stats="$(grep -m1 '^shown=' "$work/suite.out" || true)"
  mpv_stats="$(grep -m1 '^shown=' "$work/mpv.err" || true)"
  awk -v clip="$clip_name" -v run="$run" \
      -v st="$(cat "$work/suite.time")" -v mt="$(cat "$work/mpv.time")" \
      -v ss="$suite_stats" -v ms="$mpv_stats" '
    function field(stats, key,   m) { return match(stats, key "=[^ ]*") ? substr(stats, RSTART + length(key) + 1, RLENGTH - length(key) - 1) : -1 }
    function row(label, t, stats,   f) {
      split(t, f, " ")
      cpu[label] = f[1] + f[2]; rss[label] = f[3] / 1024; first[label] = field(stats, "first_picture_ms")
      printf "%-5s %-6s %7.2f %8.1f %6d %6d %7.1f %7.1f %7.1f %8.0f\n", clip, label "#" run, cpu[label],
             rss[label], field(stats, "shown"), field(stats, "early_drops") + field(stats, "late_drops"),
             field(stats, "max_av_diff_ms"), field(stats, "mean_av_diff_ms"),
             field(stats, "settled_max_av_diff_ms"), first[label]
    }
    BEGIN {
      row("suite", st, ss); row("mpv", mt, ms)
      printf "%-5s ratio  cpu %.2f  rss %.2f  first picture %.2f\n", clip,
             (cpu["mpv"] > 0 ? cpu["suite"] / cpu["mpv"] : 0), (rss["mpv"] > 0 ? rss["suite"] / rss["mpv"] : 0),
             (first["mpv"] > 0 ? first["suite"] / first["mpv"] : 0)
    }'
  # The suite's start in steps (ms from Open; open_ms from the process's start).
  steps="$(grep -m1 '^open_ms=' "$work/suite.out" || true)"
  [[ -n "$steps" ]] && echo "$clip_name   start  $steps"
  echo "$clip_name   load   $(cut -d' ' -f1-3 /proc/loadavg)"
  if ((threads)); then
    print_threads suite "$work/suite.threads"
    print_threads mpv "$work/mpv.threads"
  fi
}

mpv_common=(mpv --no-config --ytdl=no --osc=no --vo=x11 --ao=null --msg-level=all=warn
            --script="$here/benchmarks/mpv_stats.lua")
clip_labels=(1080 720 360)

# The pop-up: both players in a 1920x1080 window of their own.
popup_case() {
  print_header "pop-up, 1920x1080"
  for run in $(seq 1 "$runs"); do
    for i in 0 1 2; do
      [[ ",$clip_names," == *",${clip_labels[$i]},"* ]] || continue
      clip="${presentation_clips[$i]}"
      measure "$work/suite" "$player" --popup --audio-driver dummy --size 1920x1080 --stats "$clip"
      measure "$work/mpv" "${mpv_common[@]}" --geometry=1920x1080 "$clip"
      print_comparison "${clip_labels[$i]}" "$run"
    done
  done
}

# ---- The embedded case ----

# A plain X window of size $1 (WxH) made by plain_x_window, kept while
# descriptor 9 is open; its id in $plain_window, its process in
# $plain_window_pid.
open_plain_window() {
  rm -f "$work/hold" "$work/wid"
  mkfifo "$work/hold"
  "$build/benchmarks/plain_x_window" "$1" <"$work/hold" >"$work/wid" &
  plain_window_pid=$!
  exec 9>"$work/hold"
  for _ in $(seq 1 100); do [[ -s "$work/wid" ]] && break; sleep 0.05; done
  plain_window="$(head -1 "$work/wid")"
  [[ -n "$plain_window" ]] || { echo "plain_x_window made no window" >&2; exit 1; }
}

close_plain_window() {
  exec 9>&-
  wait "$plain_window_pid" 2>/dev/null || true
}

# The suite and mpv each drawing into a plain 1920x1080 X window another
# program made (a new one for each player).
embedded_case() {
  [[ -x "$build/benchmarks/plain_x_window" ]] ||
    { echo "no $build/benchmarks/plain_x_window (build the plain_x_window target)" >&2; exit 2; }
  print_header "embedded, a plain 1920x1080 X window"
  for run in $(seq 1 "$runs"); do
    for i in 0 1 2; do
      [[ ",$clip_names," == *",${clip_labels[$i]},"* ]] || continue
      clip="${presentation_clips[$i]}"
      open_plain_window 1920x1080
      measure "$work/suite" "$player" --wid "$plain_window" --audio-driver dummy --stats "$clip"
      close_plain_window
      open_plain_window 1920x1080
      measure "$work/mpv" "${mpv_common[@]}" --wid="$plain_window" "$clip"
      close_plain_window
      print_comparison "${clip_labels[$i]}" "$run"
    done
  done
}

# ---- The panel case ----

# panelplay (meters and log running) on the 1080p clip with the swelling
# tone (panelplay_benchmark.sh's, so the meters move) in its 1280x720 video
# panel against mpv in a 1280x720 window of its own.
panel_case() {
  local panel="$build/apps/panelplay/panelplay"
  [[ -x "$panel" ]] || { echo "no $panel (build the panelplay target)" >&2; exit 2; }
  make_panel_clip "$build/benchmarks/media/panel_bench_1080p30_30s.mp4"
  print_header "panelplay, 1280x720 video panel, 1080p clip with a swelling tone"
  for run in $(seq 1 "$runs"); do
    clip="$build/benchmarks/media/panel_bench_1080p30_30s.mp4"
    measure "$work/suite" "$panel" --audio-driver dummy --size 1280x720 --autoexit --stats "$clip"
    measure "$work/mpv" "${mpv_common[@]}" --geometry=1280x720 "$clip"
    print_comparison 1080 "$run"
  done
}

# ---- One-core case: both players on core 0 (taskset -c 0), 720p60 VP9 ----

# Busy loops pinned to core 0 while the case runs (their pids in hog_pids).
hog_pids=()
start_hogs() {
  local n="$1"
  hog_pids=()
  for _ in $(seq 1 "$n"); do
    taskset -c 0 sh -c 'while :; do :; done' &
    hog_pids+=($!)
  done
}
stop_hogs() {
  local pid
  for pid in "${hog_pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  hog_pids=()
}

one_core_case() {
  local clip="${presentation_clips[1]}" run hogs
  trap 'stop_hogs; stop_display; rm -rf "$work"' EXIT
  echo "one core: both players under taskset -c 0 on $(basename "$clip") (1800 pictures), load: $(cut -d' ' -f1-3 /proc/loadavg)"
  printf "%-5s %-8s %4s %6s %6s %6s %7s %7s %7s %9s\n" \
    case run hogs shown late early starved setAV cpu_s lower/rest
  for run in $(seq 1 "$runs"); do
    for hogs in ${one_core_hogs//,/ }; do
      start_hogs "$hogs"
      measure "$work/suite1" taskset -c 0 "$player" --popup --audio-driver dummy --size 1920x1080 \
        --stats "$clip" || true
      measure "$work/mpv1" taskset -c 0 "${mpv_common[@]}" --geometry=1920x1080 "$clip" || true
      stop_hogs
      awk -v run="$run" -v hogs="$hogs" \
          -v st="$(cat "$work/suite1.time" 2>/dev/null)" -v mt="$(cat "$work/mpv1.time" 2>/dev/null)" \
          -v ss="$(grep -m1 '^shown=' "$work/suite1.out" || true)" \
          -v ms="$(grep -m1 '^shown=' "$work/mpv1.err" || true)" '
        function field(stats, key,   m) { return match(stats, key "=[^ ]*") ? substr(stats, RSTART + length(key) + 1, RLENGTH - length(key) - 1) : -1 }
        function row(label, t, stats,   f, changes) {
          split(t, f, " ")
          shown[label] = field(stats, "shown") + 0; av[label] = field(stats, "settled_max_av_diff_ms") + 0
          changes = label == "suite" ? field(stats, "quality_lowered") "/" field(stats, "quality_restored") : "-"
          printf "%-5s %-8s %4d %6d %6d %6d %7d %7.1f %7.2f %9s\n", "1core", label "#" run, hogs, shown[label],
                 field(stats, "late_drops"), field(stats, "early_drops"), field(stats, "audio_starved"),
                 av[label], f[1] + f[2], changes
        }
        BEGIN {
          row("suite", st, ss); row("mpv", mt, ms)
          printf "1core ratio    %4d shown %.3f  setAV %s\n", hogs,
                 (shown["mpv"] > 0 ? shown["suite"] / shown["mpv"] : 0),
                 (av["mpv"] > 0 ? sprintf("%.2f", av["suite"] / av["mpv"]) : "- (mpv 0)")
        }'
    done
  done
}

if [[ ",$cases," == *",popup,"* ]]; then popup_case; fi
if [[ ",$cases," == *",embedded,"* ]]; then embedded_case; fi
if [[ ",$cases," == *",panel,"* ]]; then panel_case; fi
if [[ ",$cases," == *",one-core,"* ]]; then one_core_case; fi
echo "load at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

# Shared by the whole-program benchmark scripts (source it):
#   make_bench_clip PATH   makes the 30 s 1920x1080 30 fps H.264 + AAC clip
#                          at PATH unless it is there
#   make_test_clip PATH SIZE RATE [ffmpeg codec options...]
#                          makes a 30 s clip of the moving test picture with
#                          a 440 Hz tone at PATH unless it is there
#   make_panel_clip PATH   the 30 s 1920x1080 30 fps H.264 + AAC clip whose
#                          tone swells and fades three times a second (the
#                          panel player's level meters follow it)
#   make_presentation_clips FOLDER
#                          the three clips of the presentation benchmark in
#                          FOLDER; their paths in presentation_clips
#   ensure_display WORK    starts an Xvfb on a free display when DISPLAY is
#                          unset (its pid in xvfb_pid, its log in WORK)
#   stop_display           stops that Xvfb again
#   bench_setup BUILD      the clip (in $clip, under BUILD/benchmarks/media),
#                          a work folder ($work, removed at exit) and a
#                          display (an Xvfb of its own without DISPLAY)

make_test_clip() {
  local clip="$1" size="$2" rate="$3"
  shift 3
  [[ -s "$clip" ]] && return 0
  echo "making $clip ..." >&2
  mkdir -p "$(dirname "$clip")"
  local part
  part="$(dirname "$clip")/part$$-$(basename "$clip")"
  ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=$size:rate=$rate:duration=30" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=30" \
    "$@" -ac 2 -shortest "$part"
  mv "$part" "$clip"
}

make_bench_clip() {
  make_test_clip "$1" 1920x1080 30 -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 60 \
    -c:a aac -b:a 128k
}

make_panel_clip() {
  local clip="$1" part
  [[ -s "$clip" ]] && return 0
  echo "making $clip ..." >&2
  mkdir -p "$(dirname "$clip")"
  part="$(dirname "$clip")/part$$-$(basename "$clip")"
  ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=30" \
    -f lavfi -i "aevalsrc=exprs='0.45*(1+sin(2*PI*3*t))*sin(2*PI*440*t)|0.45*(1+cos(2*PI*3*t))*sin(2*PI*440*t)':s=48000:d=30" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 60 \
    -c:a aac -b:a 128k -shortest "$part"
  mv "$part" "$clip"
}

presentation_clips=()
make_presentation_clips() {
  local folder="$1"
  presentation_clips=("$folder/sdl_bench_1080p30_30s.mp4" "$folder/present_720p60_vp9_30s.webm"
                      "$folder/present_360p25_mpeg4_30s.avi")
  make_bench_clip "${presentation_clips[0]}"
  make_test_clip "${presentation_clips[1]}" 1280x720 60 -c:v libvpx-vp9 -deadline realtime \
    -cpu-used 8 -row-mt 1 -b:v 3M -g 120 -pix_fmt yuv420p -c:a libopus -b:a 128k
  make_test_clip "${presentation_clips[2]}" 640x360 25 -c:v mpeg4 -q:v 4 -g 50 \
    -pix_fmt yuv420p -c:a libmp3lame -b:a 128k
}

xvfb_pid=""
ensure_display() {
  local work="$1"
  [[ -n "${DISPLAY:-}" ]] && return 0
  for n in $(seq 90 199); do
    [[ -e "/tmp/.X$n-lock" || -e "/tmp/.X11-unix/X$n" ]] && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
      xdpyinfo -display ":$n" >/dev/null 2>&1 && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    if xdpyinfo -display ":$n" >/dev/null 2>&1; then export DISPLAY=":$n"; return 0; fi
    kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; xvfb_pid=""
  done
  echo "could not start Xvfb" >&2
  return 1
}

stop_display() {
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  xvfb_pid=""
}

bench_setup() {
  clip="$1/benchmarks/media/sdl_bench_1080p30_30s.mp4"
  make_bench_clip "$clip"
  work="$(mktemp -d)"
  trap 'stop_display; rm -rf "$work"' EXIT
  ensure_display "$work" || exit 2
}

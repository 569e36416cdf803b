#!/usr/bin/env bash
# Exact frame grabs: the picture at 10 given times of two generated 10 s
# 1920x1080 30 fps H.264 clips, one with a keyframe every 250 pictures and
# one with a single keyframe, grabbed by the suite (frame_grab_benchmark:
# TFrameGrabber opened once, and GrabFrame per time) and by mpv
# (--vo=image --frames=1 --start=T --hr-seek=yes, one process per time),
# each written as a JPEG, in the same run. Prints the time per grab of each,
# the ratio suite / mpv, and whether the suite's picture is the one asked
# for (the pts it reports).
#
#   benchmarks/frame_grab_benchmark.sh [build folder]
#
# The build folder (default: build) must hold
# benchmarks/frame_grab_benchmark. mpv comes from Debian's archive when it
# is missing (apt-get). The clips are made once per build folder
# (benchmarks/media/).
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$here/build}" && pwd)"
program="$build/benchmarks/frame_grab_benchmark"
[[ -x "$program" ]] || { echo "no program at $program (build frame_grab_benchmark)" >&2; exit 2; }
if ! command -v mpv >/dev/null; then
  echo "installing mpv ..." >&2
  apt-get install -y -qq mpv >/dev/null
fi

media="$build/benchmarks/media"
mkdir -p "$media"
make_grab_clip() {  # path, keyframe interval
  local clip="$1" gop="$2"
  [[ -s "$clip" ]] && return 0
  echo "making $clip ..." >&2
  local part
  part="$(dirname "$clip")/part$$-$(basename "$clip")"
  ffmpeg -nostdin -hide_banner -loglevel error -y \
    -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=10" \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -g "$gop" -keyint_min "$gop" \
    -sc_threshold 0 "$part"
  mv "$part" "$clip"
}
gop_clip="$media/grab_1080p30_gop250.mp4"
one_clip="$media/grab_1080p30_one_keyframe.mp4"
make_grab_clip "$gop_clip" 250
make_grab_clip "$one_clip" 1000

times=(0.5 1.7 2.9 4.1 5.0 5.3 6.6 7.8 8.3 9.9)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

now_ms() { date +%s%N | awk '{ printf "%.1f", $1 / 1000000 }'; }

for clip in "$gop_clip" "$one_clip"; do
  name="$(basename "$clip")"
  mkdir -p "$work/suite" "$work/mpv"
  "$program" "$clip" "$work/suite" "${times[@]}" >"$work/suite.txt"
  : >"$work/mpv.txt"
  for t in "${times[@]}"; do
    start="$(now_ms)"
    mpv --no-config --really-quiet --no-audio --hr-seek=yes --start="$t" --frames=1 \
      --vo=image --vo-image-format=jpg --vo-image-outdir="$work/mpv" "$clip" >/dev/null 2>&1 ||
      { echo "mpv failed at $t" >&2; exit 1; }
    end="$(now_ms)"
    echo "mpv $t $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')" >>"$work/mpv.txt"
  done
  echo "== $name: 10 grabs, ms per grab (JPEG written) =="
  awk -v fps=30 '
    FNR == NR { mpv[sprintf("%.3f", $2)] = $3; next }
    $1 == "open" { open = $2; next }
    $1 == "open-once" { once[$2] = $3; pts[$2] = $4; order[++n] = $2; next }
    $1 == "one-call" { call[$2] = $3; next }
    END {
      printf "%-8s %10s %10s %10s %8s %8s  %s\n", "time_s", "suite_ms", "onecall_ms", "mpv_ms",
             "ratio", "ratio1", "picture"
      for (i = 1; i <= n; ++i) {
        t = order[i]
        want = int(t * fps + 1e-9) / fps
        ok = (pts[t] - want < 0.0005 && want - pts[t] < 0.0005) ? "exact" : sprintf("pts %.3f", pts[t])
        printf "%-8s %10.1f %10.1f %10.1f %8.2f %8.2f  %s\n", t, once[t], call[t], mpv[t],
               once[t] / mpv[t], call[t] / mpv[t], ok
        s1 += once[t]; s2 += call[t]; s3 += mpv[t]
      }
      printf "%-8s %10.1f %10.1f %10.1f %8.2f %8.2f  (suite open once: %.1f ms)\n", "mean",
             s1 / n, s2 / n, s3 / n, s1 / s3, s2 / s3, open
    }' "$work/mpv.txt" "$work/suite.txt"
  rm -rf "$work/suite" "$work/mpv"
done

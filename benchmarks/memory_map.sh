#!/usr/bin/env bash
# Where a player's resident memory goes, at its peak: runs the suite's SDL
# player (quickplay --popup) or mpv's X11 output on one clip of the
# presentation benchmark, samples /proc/<pid>/smaps every 0.1 s, keeps the
# sample with the largest resident total and prints it in groups:
#   heap        the main heap ([heap])
#   anon>=1M    anonymous mappings of 1 MiB or more (thread arenas, picture
#               buffers the allocator mapped on its own)
#   anon<1M     smaller anonymous mappings (thread stacks and the like)
#   shm         System V shared memory (the X server's shared pictures)
#   dri/gpu     /dev/dri and memfd mappings
#   libraries   file mappings, split into each library's private dirty
#               pages (relocations, data) and its clean pages (code, read-only
#               data), with the largest libraries named
# The peak /usr/bin/time reports (ru_maxrss) comes last for comparison.
#
#   benchmarks/memory_map.sh [--player suite|mpv] [--clip 1080|720|360]
#                            [--top N] [build folder]
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
who=suite
clip_name=1080
top=12
build_arg=""
while (($#)); do
  case "$1" in
    --player) who="$2"; shift 2 ;;
    --clip) clip_name="$2"; shift 2 ;;
    --top) top="$2"; shift 2 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) build_arg="$1"; shift ;;
  esac
done
build="$(cd "${build_arg:-$here/build}" && pwd)"

source "$here/benchmarks/bench_common.sh"
make_presentation_clips "$build/benchmarks/media"
bench_setup "$build"
case "$clip_name" in
  1080) clip="${presentation_clips[0]}" ;;
  720) clip="${presentation_clips[1]}" ;;
  360) clip="${presentation_clips[2]}" ;;
  *) echo "unknown clip $clip_name" >&2; exit 2 ;;
esac

export SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=xcb
if [[ "$who" == suite ]]; then
  command=("$build/apps/quickplay/quickplay" --popup --audio-driver dummy --size 1920x1080 "$clip")
else
  command=(mpv --no-config --ytdl=no --osc=no --vo=x11 --ao=null --geometry=1920x1080
           --msg-level=all=warn "$clip")
fi

/usr/bin/time -f "%M" -o "$work/maxrss" sh -c 'echo $$ >"$0"; exec "$@"' "$work/pid" \
  "${command[@]}" >"$work/out" 2>&1 &
runner=$!
for _ in $(seq 1 100); do [[ -s "$work/pid" ]] && break; sleep 0.05; done
pid="$(cat "$work/pid")"

# One smaps sample per line group: "<kind> <name> <rss kB> <private dirty kB>".
classify() {
  awk '
    /^[0-9a-f]+-[0-9a-f]+ / {
      name = (NF >= 6) ? $6 : ""
      for (i = 7; i <= NF; i++) name = name " " $i
      if (name == "[heap]") kind = "heap"
      else if (name == "[stack]" || name ~ /^\[stack/) kind = "anon<1M"
      else if (name ~ /^\[/) kind = "other"
      else if (name == "") kind = "anon"
      else if (name ~ /SYSV/) kind = "shm"
      else if (name ~ /^\/dev\/dri/ || name ~ /memfd:/) kind = "dri/gpu"
      else if (name ~ /^\//) kind = "file"
      else kind = "other"
      next
    }
    /^Size:/ { if (kind == "anon" || kind ~ /^anon>=/ || kind ~ /^anon<1M$/ && name == "")
                 kind = ($2 >= 1024 ? "anon>=1M" : "anon<1M") }
    /^Rss:/ { rss[kind "|" name] += $2 }
    /^Private_Dirty:/ { dirty[kind "|" name] += $2 }
    END { for (k in rss) { split(k, p, "|"); printf "%s\t%s\t%d\t%d\n", p[1], p[2], rss[k], dirty[k] } }
  ' "$1"
}

best=0
while kill -0 "$pid" 2>/dev/null; do
  if cp "/proc/$pid/smaps" "$work/smaps.now" 2>/dev/null; then
    total="$(awk '/^Rss:/ { s += $2 } END { print s + 0 }' "$work/smaps.now")"
    if ((total > best)); then best=$total; mv "$work/smaps.now" "$work/smaps.peak"; fi
  fi
  sleep 0.1
done
wait "$runner" || true

echo "player $who, clip $clip_name ($(basename "$clip")), load: $(cut -d' ' -f1-3 /proc/loadavg)"
classify "$work/smaps.peak" >"$work/groups"
awk -F'\t' '
  { if ($1 == "file") { fdirty += $4; fclean += $3 - $4 } else { rss[$1] += $3 } ; total += $3 }
  END {
    for (k in rss) printf "  %-22s %8.1f MiB\n", k, rss[k] / 1024
    printf "  %-22s %8.1f MiB\n", "libraries, dirty", fdirty / 1024
    printf "  %-22s %8.1f MiB\n", "libraries, clean", fclean / 1024
    printf "  %-22s %8.1f MiB\n", "total at the peak sample", total / 1024
  }' "$work/groups" | sort -k1,1
echo "  largest files (rss MiB, of it private dirty):"
awk -F'\t' '$1 == "file" { n = $2; sub(/.*\//, "", n); rss[n] += $3; dirty[n] += $4 }
  END { for (k in rss) printf "    %-40s %7.1f %7.1f\n", k, rss[k] / 1024, dirty[k] / 1024 }' \
  "$work/groups" | sort -k2 -n -r | head -n "$top"
echo "  largest anonymous mappings (MiB):"
awk '/^[0-9a-f]+-[0-9a-f]+ / { anon = (NF < 6) } /^Rss:/ && anon && $2 >= 512 { printf "    %7.1f\n", $2 / 1024 }' \
  "$work/smaps.peak" | sort -n -r | head -n "$top" | tr '\n' ' '
echo
echo "  peak resident (ru_maxrss): $(awk '{ printf "%.1f MiB", $1 / 1024 }' "$work/maxrss")"

#!/usr/bin/env bash
# Installs what is missing, builds and runs the main job: the panel player
# (panelplay) plays a media file to its end through its memory-access path
# and quits.
#   scripts/run-main.sh [file] [panelplay options...]
# Without a file it plays the generated sample beside the program
# (sample.flv). Without a display it starts an Xvfb of its own; without a
# sound device it chooses SDL's "dummy" audio driver. At the end it prints
# the playback statistics.
# SUITE_BUILD_DIR names another build folder than build/.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${SUITE_BUILD_DIR:-$here/build}"
"$here/scripts/build.sh" "$build" >/dev/null
program="$build/apps/panelplay/panelplay"
file="$build/apps/panelplay/sample.flv"
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  file="$1"
  shift
fi

xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  number=""
  read -r -t 30 number <"$fifo" || true
  rm -f "$fifo"
  if [ -z "$number" ]; then
    echo "run-main: could not start Xvfb" >&2
    exit 1
  fi
  export DISPLAY=":$number"
  echo "run-main: no display, playing on Xvfb $DISPLAY"
fi

if [ -z "${SDL_AUDIODRIVER:-}" ]; then
  runtime="${XDG_RUNTIME_DIR:-/run/user/$(id -u)}"
  if ! compgen -G "/dev/snd/pcmC*D*p" >/dev/null && [ ! -S "$runtime/pulse/native" ] &&
     [ ! -S "$runtime/pipewire-0" ]; then
    export SDL_AUDIODRIVER=dummy
    echo "run-main: no sound device, using the dummy audio driver"
  fi
fi

audio=()
if [ -n "${SDL_AUDIODRIVER:-}" ]; then audio=(--audio-driver "$SDL_AUDIODRIVER"); fi
"$program" --autoexit --stats "${audio[@]}" "$@" "$file"

#!/usr/bin/env bash
# Installs what is missing, builds and runs the main job: load the run-time
# libraries through the suite and report them.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh" "$here/build" >/dev/null
SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$here/build/apps/libreport/libreport" "$@"

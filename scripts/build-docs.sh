#!/usr/bin/env bash
# Builds the API reference with Doxygen (Debian's doxygen, installed here
# when missing) into build/docs/ (or the folder given): html/index.html.
# The input is the public headers, the suite headers they include that
# declare what an application uses (the engine's internal helpers the
# players keep as private members are left out) and the pages of docs/.
# Any Doxygen warning, an undocumented public member among them, fails it.
#   scripts/build-docs.sh [output folder]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$here/build/docs}"

if ! command -v doxygen >/dev/null; then
  echo "Installing: doxygen"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends doxygen \
    >/dev/null
fi

# Headers of the tree included by the public ones that hold no name an
# application uses: helpers the players keep as private members, the lock
# and annotation macros.
internal=(
  engine/player/event_dispatch.h engine/player/position_tracker.h
  engine/threads/notification_queue.h engine/video/picture_output.h
  memio/interrupt_scope.h memio/main_thread_courier.h sdlout/software_presenter.h
  platform/export.h platform/lock.h platform/locks.h platform/thread_annotations.h
)
inputs=$(python3 - "$here" "${internal[@]}" <<'PY'
import pathlib, re, sys
root = pathlib.Path(sys.argv[1])
internal = set(sys.argv[2:])
include = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
todo = sorted(str(p.relative_to(root)) for p in (root / "include/mediasuite").glob("*.h"))
done = []
while todo:
    header = todo.pop(0)
    if header in done:
        continue
    done.append(header)
    for name in include.findall((root / header).read_text(encoding="utf-8")):
        for candidate in ("include/" + name, name):
            if (root / candidate).is_file():
                todo.append(candidate)
                break
print(" ".join(str(root / h) for h in sorted(done) if h not in internal))
PY
)
rm -rf "$out"
mkdir -p "$out"
version=$(sed -n 's/^#define MEDIASUITE_VERSION_STRING "\(.*\)"/\1/p' \
          "$here/include/mediasuite/version.h")
internal_names=$(grep -v '^#' "$here/docs/internal_names.txt" | tr '\n' ' ')
status=0
SUITE_DOC_INTERNAL="$internal_names" SUITE_DOC_ROOT="$here" SUITE_DOC_OUTPUT="$out" SUITE_DOC_VERSION="$version" \
  SUITE_DOC_INPUT="$inputs $here/docs" doxygen "$here/docs/Doxyfile" || status=$?
if [ -s "$out/warnings.log" ] || [ $status -ne 0 ]; then
  cat "$out/warnings.log" 2>/dev/null || true
  echo "the API reference has warnings (above); document what they name" >&2
  exit 1
fi
echo "API reference: $out/html/index.html"

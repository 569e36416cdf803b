#!/usr/bin/env bash
# Installs the suite from a build folder into a fresh prefix, checks that
# each public header compiles alone in C++17 (the least the headers need)
# against the prefix with only the FFmpeg development headers besides (no SDL
# or X11 header is pulled in; a header that reaches none of the player
# headers still listed in scripts/check-layering.py as including internal
# ones opens neither an FFmpeg header nor an installed header outside
# mediasuite/), and builds the examples against the prefix:
# the Qt and the headless bitmap one with find_package, the Xlib and the
# memory-stream one with pkg-config.
#   install_and_build.sh BUILD_DIR SOURCE_DIR WORK_DIR
# Leaves WORK_DIR/<example>/<example>_example for qt, xlib, bitmap and memory.
# Every test process of the examples calls it: when WORK_DIR holds a complete
# run newer than the installed libraries, the headers, the examples and this
# script, it is reused.
set -euo pipefail
build="$1" source="$2" work="$3"
stamp="$work/complete"
if [ -f "$stamp" ] && [ -z "$(find "$build"/libmediasuite.* "$build"/qtwidget/libmediasuite_qt.* \
      "$source/include" "$source/examples" "$source/cmake" "$0" -newer "$stamp" -print -quit)" ]
then
  echo "ok (unchanged since the last run)"
  exit 0
fi
rm -rf "$work"
mkdir -p "$work"
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" >"$work/install.log"

include="$prefix/include/mediasuite"
ffmpeg_flags=$(pkg-config --cflags libavutil libavcodec libavformat libavfilter libavdevice \
               libswscale libswresample)
qt_flags=$(pkg-config --cflags Qt6Widgets)
for header in "$include"/mediasuite/*.h; do
  flags="$ffmpeg_flags"
  [[ "$header" == */qt_player_widget.h ]] && flags="$flags $qt_flags -fPIC"
  # -H lists every header the translation unit opens.
  if ! c++ -std=c++17 -fsyntax-only -H -x c++ -I"$include" $flags "$header" \
       2>"$work/header.log"; then
    echo "$header does not compile alone:"; cat "$work/header.log"; exit 1
  fi
  if grep -qE '^\.+ .*/(SDL2|X11)/' "$work/header.log"; then
    echo "$header pulls in SDL or X11 headers:"
    grep -E '^\.+ .*/(SDL2|X11)/' "$work/header.log" | head -5
    exit 1
  fi
  opened=$(sed -n 's/^\.\+ //p' "$work/header.log")
  internal=$(grep -E '/(libav[a-z]*|libsw[a-z]*|libpostproc)/' <<<"$opened" || true
             grep -F "$include/" <<<"$opened" | grep -vF "$include/mediasuite/" || true)
  if [ -n "$internal" ]; then
    echo "$header opens FFmpeg's or the suite's internal headers:"
    head -5 <<<"$internal"
    exit 1
  fi
done

for example in qt bitmap; do
  cmake -S "$source/examples/$example" -B "$work/$example" -G Ninja \
    -DCMAKE_PREFIX_PATH="$prefix" >"$work/$example.log"
  cmake --build "$work/$example" >>"$work/$example.log"
done
for example in xlib memory; do
  PKG_CONFIG_PATH="$prefix/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}" \
    cmake -S "$source/examples/$example" -B "$work/$example" -G Ninja >"$work/$example.log"
  cmake --build "$work/$example" >>"$work/$example.log"
done
touch "$stamp"
echo "ok"

#!/usr/bin/env python3
"""The public-header rule of scripts/check-layering.py on small trees: each
case writes include/mediasuite/ with the given headers into a fresh folder
and checks which faults the rule reports (a part of each fault's text).

    public_header_rule_test.py
Exits with 1 and names the case when a case reports other faults.
"""
import importlib.util
import pathlib
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
spec = importlib.util.spec_from_file_location('check_layering',
                                              ROOT / 'scripts' / 'check-layering.py')
layering = importlib.util.module_from_spec(spec)
spec.loader.exec_module(layering)

CLEAN = '#include <cstdint>\n#include <string>\n#include "mediasuite/base.h"\n'
# (case, {header: text}, the faults expected: header and a part of the text)
CASES = [
    ('standard, POSIX types and public headers', {'logger.h': CLEAN + '#include <sys/types.h>\n'
                                                   '#include <stdint.h>\n'}, []),
    ('an FFmpeg header', {'media_info.h': 'extern "C" {\n#include <libavutil/rational.h>\n}\n'},
     [('media_info.h', 'FFmpeg or SDL')]),
    ('an SDL header', {'bitmap.h': '#include <SDL2/SDL.h>\n'}, [('bitmap.h', 'FFmpeg or SDL')]),
    ('an internal header', {'logger.h': '#include "platform/lock.h"\n'},
     [('logger.h', 'not a public header')]),
    ('a folder below the public one', {'logger.h': '#include "mediasuite/detail/x.h"\n'},
     [('logger.h', 'not a public header')]),
    ('a system header outside the standard', {'base.h': '#include <unistd.h>\n'},
     [('base.h', 'not a standard header')]),
    ('Qt in the widget header', {'qt_player_widget.h': '#include <QWidget>\n' + CLEAN}, []),
    ('Qt elsewhere', {'frame_grab.h': '#include <QWidget>\n'},
     [('frame_grab.h', 'not a standard header')]),
    ('a player header including the engine',
     {'sdl_player.h': '#include "engine/player/player_types.h"\n'},
     [('sdl_player.h', 'not a public header')]),
    ('one header too many', {f'h{i}.h': CLEAN for i in range(layering.MAX_PUBLIC_HEADERS + 1)},
     [('include/mediasuite/', f'more than {layering.MAX_PUBLIC_HEADERS}')]),
    ('as many headers as allowed', {f'h{i}.h': CLEAN for i in range(layering.MAX_PUBLIC_HEADERS)},
     []),
]


def run_case(headers):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        public = root / 'include' / 'mediasuite'
        public.mkdir(parents=True)
        for name, text in headers.items():
            (public / name).write_text('#pragma once\n' + text, encoding='utf-8')
        return layering.public_header_faults(root, report=False)


def matches(faults, expected):
    if len(faults) != len(expected):
        return False
    return all(any(header in fault and part in fault for fault in faults)
               for header, part in expected)


def main():
    failed = 0
    for case, headers, expected in CASES:
        faults = run_case(headers)
        if not matches(faults, expected):
            failed += 1
            print(f'{case}: expected {expected}, reported {faults}')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())

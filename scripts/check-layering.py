#!/usr/bin/env python3
"""Checks that each library folder includes only the folders below it.

The layers, bottom up: platform (threads, events, locks; nothing of the
suite), binding (the run-time library loader), ffhelpers (helpers over the
media libraries), logging, info, engine, then the back ends and the memory
streams, then the Qt widget. A folder may include its own headers, the
public headers (mediasuite/...) and the folders listed for it. Prints every
include that breaks the rule and exits 1 when there is one.
"""
import pathlib
import re
import sys

ALLOWED = {
    'platform': set(),
    'binding': {'platform'},
    'ffhelpers': {'platform', 'binding'},
    'logging': {'platform', 'binding'},
    'info': {'platform', 'binding', 'ffhelpers', 'logging'},
    'engine': {'platform', 'binding', 'ffhelpers', 'logging', 'info'},
    'memio': {'platform', 'binding', 'ffhelpers', 'logging', 'info', 'engine'},
    'sdlout': {'platform', 'binding', 'ffhelpers', 'logging', 'info', 'engine'},
    'bitmapout': {'platform', 'binding', 'ffhelpers', 'logging', 'info', 'engine'},
    'qtwidget': {'platform', 'binding', 'ffhelpers', 'logging', 'info', 'engine', 'sdlout'},
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([a-z_]+)/', re.MULTILINE)


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else '.')
    faults = []
    for folder, allowed in ALLOWED.items():
        for path in sorted((root / folder).rglob('*')):
            if path.suffix not in ('.h', '.cpp', '.inc'):
                continue
            for included in INCLUDE.findall(path.read_text(encoding='utf-8')):
                if included not in allowed and included not in (folder, 'mediasuite'):
                    faults.append(f'{path.relative_to(root)}: includes {included}/')
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
"""Checks the include rules of the library's folders.

1. Layers. Bottom up: platform (threads, events, locks; nothing of the
   suite), binding (the run-time library loader), ffhelpers (helpers over
   the media libraries), logging, info, engine, then the back ends and the
   memory streams, then the Qt widget. A folder may include its own headers,
   the public headers (mediasuite/...) and the folders listed for it.
2. No new circle between the engine's stage folders (engine/*/). An include
   from one stage folder into another is an edge; an edge that lies on a
   circle (the target folder reaches the source again) must be one of the
   known ones below. A unit (a header and its source, e.g.
   engine/open/stream_open.{h,cpp}) that lies on a circle of units must be
   one of the known ones too. Known entries that are no longer on a circle
   must be removed, so the lists only shrink.
3. The installed headers are the public ones (include/mediasuite/*.h), at
   most MAX_PUBLIC_HEADERS of them, and each includes only the C and C++
   standard library, other public headers and, in qt_player_widget.h only,
   Qt: no FFmpeg, SDL or X11 header and none of the suite's internal ones,
   so an application compiles against the installed folder alone.
   (--report lists what each header reaches.)
4. The stage folders that are built from their own inputs (a host
   interface, the settings and signals they are given) include neither the
   coordinator's header nor its internals (PLAYER_FREE_STAGES; the list only
   grows).

Usage: check-layering.py [ROOT] [--report]
Prints every break of a rule and exits 1 when there is one; --report also
prints the circles, the mutual folder pairs and what the public headers
reach through the suite's headers.
"""
import collections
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
ENGINE_INCLUDE = re.compile(r'^\s*#\s*include\s*"(engine/[^"]+)"', re.MULTILINE)
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>', re.MULTILINE)
# FFmpeg's and SDL's headers as the suite includes them.
FOREIGN_HEADER = re.compile(r'^(libav\w*|libsw\w*|libpostproc|SDL2?)/|^SDL[_.\w]*\.h$')

# The installed headers: how many there may be, the system headers they may
# include (the C++ standard library, the C library's headers in both
# spellings, and sys/types.h for the kernel thread id pid_t), and the one
# that may include Qt.
MAX_PUBLIC_HEADERS = 12
CXX_STANDARD_HEADERS = set("""
    algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex
    concepts condition_variable coroutine deque exception execution filesystem format
    forward_list fstream functional future initializer_list iomanip ios iosfwd iostream
    istream iterator latch limits list locale map memory memory_resource mutex new numbers
    numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set
    shared_mutex source_location span sstream stack stdexcept stop_token streambuf string
    string_view syncstream system_error thread tuple type_traits typeindex typeinfo
    unordered_map unordered_set utility valarray variant vector version""".split())
C_STANDARD_HEADERS = set("""
    assert complex ctype errno fenv float inttypes iso646 limits locale math setjmp signal
    stdalign stdarg stdatomic stdbool stddef stdint stdio stdlib string tgmath time uchar
    wchar wctype""".split())
POSIX_HEADERS = {'sys/types.h'}
QT_HEADER = re.compile(r'^Q[A-Za-z]+$|^Qt\w*/Q[A-Za-z]+$')
QT_PUBLIC_HEADER = 'qt_player_widget.h'
# The player headers that still include the engine's and the back ends'
# headers (and through them FFmpeg's). A header that keeps the rule must be
# removed here: the list only shrinks.

# The edges between engine stage folders that lie on a circle today
# (source folder -> target folders). Nearly every stage reaches back into
# the coordinator (player/player_engine.h) and into
# the shared video state (open/video_state.h), which includes the queues,
# decoders and clocks of the stages; that closes most circles. Each entry
# goes once its stage is built from its own inputs. Today these make 11
# mutual pairs: audio-open, decode-open, decode-player, filters-open,
# open-player, open-read, open-sync, open-threads,
# player-read, player-threads, player-video.
KNOWN_FOLDER_CIRCLE_EDGES = {
    'audio': {'open', 'player', 'read', 'sync'},
    'decode': {'audio', 'filters', 'open', 'player', 'read', 'sync'},
    'filters': {'audio', 'open'},
    'open': {'audio', 'decode', 'filters', 'player', 'read', 'sync', 'threads'},
    'player': {'decode', 'filters', 'open', 'read', 'sync', 'threads', 'video'},
    'read': {'open', 'player', 'sync'},
    'sync': {'open'},
    'threads': {'open', 'player'},
    'video': {'decode', 'open', 'player', 'sync'},
}

# The units (header + source) on the circles of units today: each of
# them includes the coordinator's or the video state's header, directly or
# through another, and is included back by them. A new unit may not join.
# (engine/player/stage_hosts is the coordinator's adapter the open starts
# the stages with; it sits on the circle with the coordinator.)
KNOWN_UNIT_CIRCLE = {
    'engine/audio/audio_open', 'engine/audio/audio_output',
    'engine/open/close_video_state',
    'engine/open/stream_component', 'engine/open/stream_open', 'engine/open/stream_switch',
    'engine/open/video_state',
    'engine/player/event_dispatch',
    'engine/player/player_engine',
    'engine/player/player_registry',
    'engine/player/player_setup', 'engine/player/position_tracker',
    'engine/player/stage_hosts',
    'engine/read/exact_seek', 'engine/read/read_seek',
    'engine/sync/sync',
    'engine/threads/sdl_event_thread',
}

# The stage folders built from their own inputs: none of their files
# includes one of COORDINATOR_HEADERS. The list only grows.
PLAYER_FREE_STAGES = ['engine/read', 'engine/decode', 'engine/filters', 'engine/audio',
                      'engine/video', 'engine/threads', 'engine/open']
COORDINATOR_HEADERS = {'engine/player/player_engine.h'}


def sources(folder):
    return sorted(p for p in folder.rglob('*') if p.suffix in ('.h', '.cpp', '.inc'))


def engine_unit_graph(root):
    """Unit -> the units it includes, for the units of engine/."""
    graph = collections.defaultdict(set)
    for path in sources(root / 'engine'):
        unit = path.relative_to(root).with_suffix('').as_posix()
        graph[unit]
        for included in ENGINE_INCLUDE.findall(path.read_text(encoding='utf-8')):
            target = pathlib.PurePosixPath(included).with_suffix('').as_posix()
            if target != unit:
                graph[unit].add(target)
    return graph


def stage_of(unit):
    parts = unit.split('/')
    return parts[1] if len(parts) > 2 else None


def folder_edges(graph):
    """Stage folder -> {target folder: the units that make the edge}."""
    edges = collections.defaultdict(lambda: collections.defaultdict(set))
    for unit, targets in graph.items():
        for target in targets:
            a, b = stage_of(unit), stage_of(target)
            if a and b and a != b:
                edges[a][b].add(unit)
    return edges


def reaches(edges, start):
    seen, todo = set(), [start]
    while todo:
        for nxt in edges.get(todo.pop(), ()):
            if nxt not in seen:
                seen.add(nxt)
                todo.append(nxt)
    return seen


def circles(graph):
    """The strongly connected sets of more than one unit (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            members = set()
            while True:
                w = stack.pop()
                on_stack.discard(w)
                members.add(w)
                if w == v:
                    break
            if len(members) > 1:
                found.append(members)

    sys.setrecursionlimit(max(10000, sys.getrecursionlimit()))
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def circle_faults(root, report):
    faults = []
    graph = engine_unit_graph(root)
    edges = folder_edges(graph)
    on_circle = {(a, b) for a in edges for b in edges[a] if a in reaches(edges, b)}
    for a, b in sorted(on_circle):
        if b not in KNOWN_FOLDER_CIRCLE_EDGES.get(a, set()):
            makers = ', '.join(sorted(edges[a][b]))
            faults.append(f'engine/{a}/ -> engine/{b}/ closes a new circle between stage '
                          f'folders (made by {makers})')
    for a, targets in sorted(KNOWN_FOLDER_CIRCLE_EDGES.items()):
        for b in sorted(targets - {t for s, t in on_circle if s == a}):
            faults.append(f'engine/{a}/ -> engine/{b}/ is no longer on a circle: remove it '
                          'from KNOWN_FOLDER_CIRCLE_EDGES')
    unit_circles = circles(graph)
    in_circle = set().union(*unit_circles) if unit_circles else set()
    for unit in sorted(in_circle - KNOWN_UNIT_CIRCLE):
        faults.append(f'{unit}: joins a circle of includes between engine units')
    for unit in sorted(KNOWN_UNIT_CIRCLE - in_circle):
        faults.append(f'{unit}: no longer on a circle: remove it from KNOWN_UNIT_CIRCLE')
    if report:
        pairs = sorted({tuple(sorted(e)) for e in on_circle if (e[1], e[0]) in on_circle})
        print(f'{len(on_circle)} folder edges on circles; {len(pairs)} mutual pairs: '
              + ', '.join(f'{a}-{b}' for a, b in pairs))
        for members in unit_circles:
            print(f'circle of {len(members)} units: ' + ', '.join(sorted(members)))
    return faults


def stage_faults(root):
    faults = []
    for folder in PLAYER_FREE_STAGES:
        for path in sources(root / folder):
            for included in QUOTED_INCLUDE.findall(path.read_text(encoding='utf-8')):
                if included in COORDINATOR_HEADERS:
                    faults.append(f'{path.relative_to(root)}: includes {included} (its stage '
                                  'is built from a host interface, not the player)')
    return faults


def resolve(root, included):
    for base in (root, root / 'include'):
        if (base / included).is_file():
            return base / included
    return None


def standard_header(name):
    if name in CXX_STANDARD_HEADERS or name in POSIX_HEADERS:
        return True
    if name.startswith('c') and name[1:] in C_STANDARD_HEADERS:
        return True
    return name.endswith('.h') and name[:-2] in C_STANDARD_HEADERS


def public_include_faults(header):
    """What `header` (a file of include/mediasuite/) includes against rule 3."""
    faults = []
    text = header.read_text(encoding='utf-8')
    for included in SYSTEM_INCLUDE.findall(text):
        if standard_header(included):
            continue
        if header.name == QT_PUBLIC_HEADER and QT_HEADER.match(included):
            continue
        kind = 'an FFmpeg or SDL header' if FOREIGN_HEADER.search(included) else \
            'not a standard header'
        faults.append(f'includes <{included}> ({kind})')
    for included in QUOTED_INCLUDE.findall(text):
        if not included.startswith('mediasuite/') or '/' in included[len('mediasuite/'):]:
            faults.append(f'includes "{included}" (not a public header)')
    return faults


def public_header_faults(root, report):
    faults = []
    headers = sorted((root / 'include' / 'mediasuite').glob('*.h'))
    if len(headers) > MAX_PUBLIC_HEADERS:
        faults.append(f'include/mediasuite/ holds {len(headers)} headers, more than '
                      f'{MAX_PUBLIC_HEADERS}: ' + ', '.join(h.name for h in headers))
    for header in headers:
        faults += [f'{header.relative_to(root)}: {fault}' for fault in public_include_faults(header)]
        if report:
            reached, seen, todo = set(), set(), [header]
            while todo:
                text = todo.pop().read_text(encoding='utf-8')
                reached |= {i for i in SYSTEM_INCLUDE.findall(text) if FOREIGN_HEADER.search(i)}
                for included in QUOTED_INCLUDE.findall(text):
                    path = resolve(root, included)
                    if path and path not in seen:
                        seen.add(path)
                        todo.append(path)
            internal = sorted(p.relative_to(root).as_posix() for p in seen
                              if 'include/mediasuite' not in p.as_posix())
            print(f'{header.relative_to(root)}: reaches {len(internal)} internal headers, '
                  f'FFmpeg/SDL: {", ".join(sorted(reached)) or "none"}')
    return faults


def main(argv):
    report = '--report' in argv
    args = [a for a in argv if a != '--report']
    root = pathlib.Path(args[0] if args else '.')
    faults = []
    for folder, allowed in ALLOWED.items():
        for path in sources(root / folder):
            for included in INCLUDE.findall(path.read_text(encoding='utf-8')):
                if included not in allowed and included not in (folder, 'mediasuite'):
                    faults.append(f'{path.relative_to(root)}: includes {included}/')
    faults += circle_faults(root, report)
    faults += stage_faults(root)
    faults += public_header_faults(root, report)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))

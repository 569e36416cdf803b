#!/usr/bin/env python3
"""Lists the functions of C++ sources with their length in lines.

Usage: function-lengths.py [--over N] PATH...

Each PATH is a file or a folder (searched for .cpp and .h). A function is a
brace block at namespace or class level whose head ends in a parameter list
(with qualifiers, a trailing return type or a constructor's initialiser
list after it); its length counts the lines from the line of its name to
the closing brace. Lambdas and local classes count as part of the function
around them. Prints "lines path:line name", longest first; with --over N
only the functions longer than N lines, and exits 1 when there is one.
The parsing is a heuristic (no preprocessor, no templates resolved), good
enough for this code base's own style.
"""
import pathlib
import re
import signal
import sys

CONTROL = {'if', 'for', 'while', 'switch', 'catch', 'do', 'else', 'try'}
HEAD_NAME = re.compile(r'([~\w:<>]+)\s*\($')


def strip_comments_and_strings(text):
    """Blanks comments, string and character literals; keeps the newlines."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(')' + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c in '"\'':
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            out.append(c + ' ' * max(0, j - i - 1) + c)
            i = j + 1
        elif c == '#' and (i == 0 or text[i - 1] == '\n'):
            # Preprocessor lines (and their continuations) are not code here.
            j = i
            while True:
                k = text.find('\n', j)
                if k < 0:
                    j = n
                    break
                if text[k - 1] != '\\':
                    j = k
                    break
                j = k + 1
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def function_name(head):
    """The function's name when the text before a '{' is a function head."""
    head = ' '.join(head.split())
    if not head.endswith(')') and ')' not in head:
        return None
    # Cut the initialiser list of a constructor: "X::X(...) : a_(b) {".
    depth = 0
    params_end = -1
    for pos, ch in enumerate(head):
        if ch == '(':
            depth += 1
        elif ch == ')':
            depth -= 1
            if depth == 0:
                params_end = pos
                break
    if params_end < 0:
        return None
    before = head[:head.index('(')].rstrip()
    m = HEAD_NAME.search(before + '(')
    if not m:
        return None
    name = m.group(1)
    last = name.split('::')[-1]
    if last in CONTROL or name in CONTROL or before.endswith(('=', 'return', ',')):
        return None
    if re.search(r'\b(class|struct|union|enum|namespace)\b', before):
        return None
    return name


def functions_of(path):
    text = strip_comments_and_strings(path.read_text(encoding='utf-8', errors='replace'))
    results = []
    stack = []  # entries: 'ns' (namespace/class/extern level) or ('fn', name, line)
    head_start = 0
    line = 1
    for pos, ch in enumerate(text):
        if ch == '\n':
            line += 1
        elif ch in ';':
            if not any(isinstance(e, tuple) for e in stack):
                head_start = pos + 1
        elif ch == '{':
            inside_function = any(isinstance(e, tuple) for e in stack)
            if inside_function:
                stack.append('block')
            else:
                head = text[head_start:pos]
                name = function_name(head)
                if name:
                    first = head_start + len(head) - len(head.lstrip())
                    stack.append(('fn', name, text.count('\n', 0, first) + 1))
                else:
                    stack.append('ns')
            head_start = pos + 1
        elif ch == '}':
            if stack:
                entry = stack.pop()
                if isinstance(entry, tuple):
                    results.append((line - entry[2] + 1, entry[2], entry[1]))
            if not any(isinstance(e, tuple) for e in stack):
                head_start = pos + 1
    return results


def main(argv):
    over = None
    paths = []
    args = iter(argv)
    for arg in args:
        if arg == '--over':
            over = int(next(args))
        else:
            paths.append(pathlib.Path(arg))
    files = []
    for p in paths:
        files += sorted(q for q in p.rglob('*') if q.suffix in ('.cpp', '.h')) if p.is_dir() else [p]
    rows = []
    for f in files:
        for length, first, name in functions_of(f):
            rows.append((length, f'{f}:{first}', name))
    rows.sort(key=lambda r: (-r[0], r[1]))
    shown = [r for r in rows if over is None or r[0] > over]
    for length, where, name in shown:
        print(f'{length:5d} {where} {name}')
    return 1 if over is not None and shown else 0


if __name__ == '__main__':
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # quiet when piped into head
    sys.exit(main(sys.argv[1:]))

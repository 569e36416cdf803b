#!/usr/bin/env python3
"""Lists the suite's functions, classes and variables that the public headers
declare but the shared library does not export.

    unexported_names.py --static ARCHIVE... --shared LIBRARY...

A global, non-weak symbol defined in the library's objects (the static
archives, made of the same objects as the shared libraries) whose name the
public headers declare (clang's declaration list of a file that includes
every public header) must be in the dynamic symbol table of one of the
shared libraries: a function, a class's members, its vtable and type
information, a variable. The names of docs/internal_names.txt (declared for
the suite's own use) are left out. Needs clang++ and pkg-config.
Prints each missing name and exits with 1 when there is one.
"""
import argparse
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PUBLIC = os.path.join(ROOT, "include", "mediasuite")


def declared_names():
    out = subprocess.run(["pkg-config", "--cflags", "libavformat", "libavutil", "sdl2",
                          "Qt6Widgets"], capture_output=True, text=True, check=True)
    flags = ["-I" + os.path.join(ROOT, "include"), "-I" + ROOT, "-fPIC", *out.stdout.split()]
    source = "".join(f'#include "mediasuite/{h}"\n' for h in sorted(os.listdir(PUBLIC))
                     if h.endswith(".h"))
    out = subprocess.run(["clang++", "-std=c++20", "-fsyntax-only", "-x", "c++", "-", *flags,
                          "-Xclang", "-ast-list"],
                         input=source, capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit("the public headers do not compile:\n" + out.stderr)
    return set(out.stdout.split())


def defined_symbols(paths, dynamic):
    """{mangled name: demangled name} of the global, non-weak definitions."""
    args = ["nm", "--defined-only", "--format=posix"] + (["-D"] if dynamic else [])
    mangled = {}
    for path in paths:
        out = subprocess.run(args + [path], capture_output=True, text=True, check=True)
        for line in out.stdout.splitlines():
            fields = line.split()
            if len(fields) >= 2 and fields[1] in "TDBRV" and not fields[0].endswith(":"):
                mangled[fields[0]] = None
    names = list(mangled)
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True,
                         check=True)
    return dict(zip(names, out.stdout.splitlines()))


CLASS_DATA = ("vtable for ", "typeinfo name for ", "typeinfo for ", "VTT for ",
              "construction vtable for ")


def entity(demangled):
    """The declared name a symbol belongs to: a class for its vtable and type
    information, a function's qualified name without its parameters."""
    for prefix in CLASS_DATA:
        if demangled.startswith(prefix):
            return demangled[len(prefix):].split("-in-")[0]
    name = demangled.replace("[abi:cxx11]", "")
    depth = 0
    for i, c in enumerate(name):
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        elif c == "(" and depth == 0 and not name[:i].endswith("operator"):
            return name[:i].strip()
    return name.strip()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--static", action="append", required=True)
    parser.add_argument("--shared", action="append", required=True)
    args = parser.parse_args()
    declared = declared_names()
    exported = defined_symbols(args.shared, dynamic=True)
    internal = {line.strip() for line in open(os.path.join(ROOT, "docs", "internal_names.txt"))
                if line.strip() and not line.startswith("#")}
    declared -= internal
    # Classes the headers define (a forward declaration lists no members).
    classes = {name.rsplit("::", 1)[0] for name in declared if "::" in name}
    missing = set()
    for mangled, demangled in defined_symbols(args.static, dynamic=False).items():
        name = entity(demangled)
        owner = name.rsplit("::", 1)[0] if "::" in name else None
        if demangled.startswith(CLASS_DATA):
            public = name in classes  # a class the headers define, not only name
        else:
            public = owner in classes or ("::" not in name and name in declared)
        if name in internal or owner in internal:
            public = False
        if public and mangled not in exported:
            missing.add(demangled)
    for name in sorted(missing):
        print("not exported:", name)
    sys.exit(1 if missing else 0)


if __name__ == "__main__":
    main()

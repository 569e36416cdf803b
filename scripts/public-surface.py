#!/usr/bin/env python3
"""Counts what an application can reach of the suite's player classes.

For each class named on the command line (default: TRIZovedi DIRUzurad) it
walks the class and its bases in clang's AST of the public headers and lists
the members an application may use: public methods, fields and nested
types, inherited ones included, overloads and overrides counted once.

    scripts/public-surface.py [--list] [--protected] [Class ...]

--list prints the names; --protected also counts the protected members (what
a class derived in the application can reach). Needs clang++ and the FFmpeg
development headers.
"""
import argparse
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HEADERS = ["mediasuite/sdl_player.h", "mediasuite/bitmap_player.h"]
MEMBER_KINDS = {"CXXMethodDecl", "FieldDecl", "VarDecl", "TypeAliasDecl", "TypedefDecl",
                "CXXRecordDecl", "EnumDecl", "CXXConversionDecl"}


def pkg_cflags():
    out = subprocess.run(["pkg-config", "--cflags", "libavformat", "libavutil"],
                         capture_output=True, text=True, check=True)
    return out.stdout.split()


_cache = {}


def class_decls(name):
    """The complete definitions of class `name` in the public headers' AST."""
    if name in _cache:
        return _cache[name]
    source = "".join(f'#include "{h}"\n' for h in HEADERS)
    cmd = ["clang++", "-std=c++20", "-fsyntax-only", "-x", "c++", "-",
           "-I" + os.path.join(ROOT, "include"), "-I" + ROOT, *pkg_cflags(),
           "-Xclang", "-ast-dump=json", "-Xclang", "-ast-dump-filter=" + name]
    out = subprocess.run(cmd, input=source, capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit(out.stderr)
    decoder = json.JSONDecoder()
    text, pos, found = out.stdout, 0, []
    while True:
        while pos < len(text) and text[pos] != "{":
            pos += 1
        if pos >= len(text):
            break
        node, pos = decoder.raw_decode(text, pos)
        if (node.get("kind") == "CXXRecordDecl" and node.get("name") == name
                and node.get("completeDefinition")):
            found.append(node)
    _cache[name] = found
    return found


def members(name, accesses, seen_classes=None):
    """{member name: kind} reachable with `accesses` in class `name` and its
    public bases."""
    seen_classes = seen_classes if seen_classes is not None else set()
    if name in seen_classes:
        return {}
    seen_classes.add(name)
    decls = class_decls(name)
    if not decls:
        sys.exit(f"class {name} not found")
    node = decls[0]
    result = {}
    access = "public" if node.get("tagUsed") == "struct" else "private"
    for base in node.get("bases", []):
        if base.get("access") == "public":
            base_name = base["type"]["qualType"].split("::")[-1]
            result.update(members(base_name, accesses, seen_classes))
    for inner in node.get("inner", []):
        if inner.get("kind") == "AccessSpecDecl":
            access = inner["access"]
            continue
        if inner.get("isImplicit") or inner.get("kind") not in MEMBER_KINDS:
            continue
        if access not in accesses or not inner.get("name"):
            continue
        if inner["name"] in (name, "~" + name) or inner["name"].startswith("operator"):
            continue
        result[inner["name"]] = inner["kind"]
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("classes", nargs="*", default=["TRIZovedi", "DIRUzurad"])
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--protected", action="store_true")
    args = parser.parse_args()
    accesses = {"public", "protected"} if args.protected else {"public"}
    for name in args.classes:
        found = members(name, accesses)
        kinds = {}
        for kind in found.values():
            kinds[kind] = kinds.get(kind, 0) + 1
        detail = ", ".join(f"{k} {v}" for k, v in sorted(kinds.items()))
        print(f"{name}: {len(found)} ({detail})")
        if args.list:
            for member in sorted(found):
                print("  " + member)


if __name__ == "__main__":
    main()

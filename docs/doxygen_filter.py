#!/usr/bin/env python3
"""Doxygen's input filter for the suite's headers.

The headers document their declarations with plain `//` comments directly
above them (or behind them on the same line). This filter hands Doxygen the
same text as documentation comments, without changing the files:
- a comment block directly above a declaration at namespace or class scope
  becomes `///`; a comment behind a member or an enumerator becomes `///<`;
- a "// ---- Title ----" line opens a named member group ("Events",
  "Operations", ...) that ends at the next one, an access specifier or the
  class's end;
- the comment at the top of the file documents the file, and the class it
  introduces ("TName: ...") as well;
- a setter SetX without a comment of its own takes the comment of the
  getter X right above it;
- protected members are left out of the reference (they are the back ends'
  interface, not the application's).
Comments inside function bodies and comments followed by a blank line stay
plain. A comment that is already `///` or `/** */` is kept as it is.

    doxygen_filter.py FILE   (prints the filtered text)
"""
import re
import sys

SECTION = re.compile(r"^(\s*)// ----\s*(.*?)\s*(----)?\s*$")
COMMENT = re.compile(r"^(\s*)//(?![/!])\s?(.*)$")
ACCESS = re.compile(r"^\s*(public|protected|private)\s*:")
TYPE_SCOPE = re.compile(r"^\s*(template\s*<.*>\s*)?(class|struct|union|enum|namespace)\b[^;]*$|"
                        r'^\s*extern\s+"C"')
TRAILING = re.compile(r"^(\s*[^/\s].*?[;,{]\s*|\s*\w+\s*(=\s*[^,]+)?,?\s*)//(?![/<!])\s?(.*)$")
GETTER = re.compile(r"^\s*(?:static\s+|virtual\s+|constexpr\s+)*[\w:<>,\s\*&]+?\b(\w+)\(\s*\)\s*const\b")
SETTER = re.compile(r"^\s*(?:virtual\s+)?void\s+Set(\w+)\(")
CLASS_DEF = re.compile(r"^\s*(class|struct)\s+(?:SUITE_\w+(?:\([^)]*\))?\s+)*(\w+)\b(?!\s*;)")


def strip_code(line):
    """The line without string literals and comments (for brace counting)."""
    line = re.sub(r'"(\\.|[^"\\])*"', '""', line)
    line = re.sub(r"'(\\.|[^'\\])*'", "''", line)
    return line.split("//")[0]


def main():
    lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
    out = []
    classes = {m.group(2) for m in map(CLASS_DEF.match, lines) if m}

    # The file's top comment.
    i = 0
    while i < len(lines) and (lines[i].startswith("#pragma") or not lines[i].strip()):
        out.append(lines[i])
        i += 1
    top = []
    while i < len(lines) and COMMENT.match(lines[i]):
        top.append(COMMENT.match(lines[i]).group(2))
        i += 1
    if top:
        out.append("/// @file")
        out.extend("/// " + text for text in top)
        first = re.match(r"^(\w+)[:,]", top[0])
        if first and first.group(1) in classes:
            out.append("/// @class " + first.group(1))
            out.extend("/// " + text for text in top)
        out.append("")
        # Keep the line numbers: the top block's lines were replaced by more.

    stack = []          # 'type' or 'body' per open brace
    group_open = False
    pending = []        # comment lines waiting for what follows them
    pending_section = None
    last_getter = None  # (name, comment lines) of the declaration just before
    hiding = False      # inside a protected section
    type_head = False   # a class, enum or namespace head waits for its brace
    trailing_column = 0  # column of the last line's trailing comment

    pending_raw = []
    while i < len(lines):
        line = lines[i]
        i += 1
        in_body = bool(stack) and stack[-1] == "body"

        if not in_body:
            section = SECTION.match(line)
            if section:
                title = section.group(2)
                # A title may go on over several comment lines up to "----".
                while not section.group(3) and i < len(lines) and COMMENT.match(lines[i]):
                    more = COMMENT.match(lines[i]).group(2)
                    i += 1
                    if more.rstrip().endswith("----"):
                        title += " " + more.rstrip()[:-4].strip()
                        break
                    title += " " + more.strip()
                if hiding:
                    out.append("")
                    continue
                if group_open:
                    out.append("/// @}")
                title = title.rstrip(". ")
                out.append("/// @name " + title)
                out.append("/// @{")
                group_open = True
                pending, pending_raw = [], []
                continue
            comment = COMMENT.match(line)
            if comment and trailing_column and len(comment.group(1)) == trailing_column:
                # A trailing comment going on below itself.
                out.append(comment.group(1) + "///< " + comment.group(2))
                continue
            trailing_column = 0
            if comment:
                pending.append((comment.group(1), comment.group(2)))
                pending_raw.append(line)
                continue

        stripped = line.strip()
        access = ACCESS.match(line)
        closing_class = stripped.startswith("};") and stack and stack[-1] == "type"
        if (access or closing_class) and not in_body:
            if group_open:
                out.append("/// @}")
                group_open = False
            if access:
                hiding = access.group(1) == "protected"
                if hiding:
                    line = line.replace("protected", "private", 1)
            if closing_class:
                hiding = False

        if pending:
            if stripped and not stripped.startswith("#") and not in_body:
                indent = pending[0][0]
                out.extend(f"{indent}/// {text}" for _, text in pending)
            else:
                out.extend(pending_raw)
        comment_lines = [text for _, text in pending]
        pending, pending_raw = [], []

        # A setter without its own comment takes the getter's.
        setter = SETTER.match(line)
        if (setter and not comment_lines and last_getter and last_getter[0] == setter.group(1)
                and not in_body):
            indent = re.match(r"^\s*", line).group(0)
            out.extend(f"{indent}/// {text}" for text in last_getter[1])
        getter = GETTER.match(line)
        if getter and not in_body:
            last_getter = (getter.group(1), comment_lines)

        trailing = TRAILING.match(line)
        if trailing and not in_body and "http" not in line:
            code = trailing.group(1)
            line = code + "///< " + trailing.group(3)
            trailing_column = len(code)

        # Scope tracking: a class head may end on a later line than its
        # first one ("class T : public A,\n public B {").
        code = strip_code(line)
        if TYPE_SCOPE.match(code) and not in_body:
            type_head = True
        opens_type = type_head
        for c in code:
            if c == "{":
                stack.append("type" if opens_type and not in_body else "body")
                in_body = stack[-1] == "body"
                opens_type = False
                type_head = False
            elif c == "}":
                if stack:
                    stack.pop()
                in_body = bool(stack) and stack[-1] == "body"
        if code.rstrip().endswith(";"):
            type_head = False
        out.append(line)

    if group_open:
        out.append("/// @}")
    out.extend(pending_raw)
    sys.stdout.write("\n".join(out))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Lists the longest function bodies in C++ sources (a brace-counting scan, good enough for this tree).

    scripts/longest-functions.py [--top N] [--max LINES] FILE_OR_DIR...

A body is a '{' at nesting depth 0 of a namespace-free scope whose header ends with ')' (optionally
followed by const/override/noexcept or a constructor's initialiser list). Lambdas count toward the
function that holds them. With --max, exits 1 when any function is longer than LINES.
"""
import argparse
import os
import re
import sys


def strip(text):
    # Comments, strings and character literals out; newlines kept so line numbers hold.
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == '"' or c == "'":
            if c == '"' and i > 0 and text[i - 1] == "R":
                m = re.match(r'"([^(]*)\(', text[i:])
                end = text.find(")" + m.group(1) + '"', i) if m else -1
                if end >= 0:
                    out.append('""' + "\n" * text.count("\n", i, end))
                    i = end + len(m.group(1)) + 2
                    continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


HEADER_END = re.compile(r"\)\s*(const|override|final|noexcept|mutable|->\s*[\w:<>&*\s]+|\s)*$")


def functions(path):
    text = strip(open(path, encoding="utf-8", errors="replace").read())
    found = []
    stack = []  # (kind, start_line, name)
    line = 1
    last = 0
    for i, c in enumerate(text):
        if c == "\n":
            line += 1
        elif c == "{":
            head = text[last:i]
            in_function = any(k == "fn" for k, _, _ in stack)
            kind = "block"
            if not in_function:
                h = re.sub(r"\s+", " ", head).strip()
                # constructor initialiser lists: "X::X(...) : a_(1), b_{2}" — take up to the ':'
                is_fn = bool(HEADER_END.search(h)) or bool(re.search(r"\)\s*:\s*[\w:]+[({]", h))
                if is_fn and not re.search(r"\b(namespace|class|struct|enum|union)\b[^;]*$", h.split(")")[0]):
                    kind = "fn"
            name = re.sub(r"\s+", " ", head).strip().split("(")[0].split()[-1:] if kind == "fn" else ""
            stack.append((kind, line, name[0] if name else ""))
            last = i + 1
        elif c == "}":
            if stack:
                kind, start, name = stack.pop()
                if kind == "fn":
                    found.append((line - start + 1, path, start, name))
            last = i + 1
        elif c == ";":
            last = i + 1
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("paths", nargs="+")
    ap.add_argument("--top", type=int, default=10)
    ap.add_argument("--max", type=int)
    a = ap.parse_args()
    files = []
    for p in a.paths:
        if os.path.isdir(p):
            for root, _, names in os.walk(p):
                files += [os.path.join(root, f) for f in names if f.endswith((".cpp", ".h"))]
        else:
            files.append(p)
    allf = sorted((f for p in sorted(files) for f in functions(p)), reverse=True)
    for length, path, start, name in allf[: a.top]:
        print(f"{length:5d}  {path}:{start}  {name}")
    if a.max is not None and allf and allf[0][0] > a.max:
        print(f"longest function has {allf[0][0]} lines (limit {a.max})", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

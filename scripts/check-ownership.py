#!/usr/bin/env python3
"""Fails on hand-held ownership of reference-counted objects in a source tree (default: engine/).

The rule: whatever owns a Ref (a node, an action, a texture, a sprite frame, a listener...) holds
it in a RefPtr or a container of them; a plain pointer only observes.

  1. No reference counting by hand: no `->retain()`, `->release()`, `->autorelease()`, bare
     `retain()` / `autorelease()` calls, and no comments starting `// retained`, outside base/Ref.h and
     base/Ref.cpp.
  2. A data member or namespace-scope variable that is a raw pointer to a Ref-derived class (also
     inside a container: `std::vector<Node*>`) must say why it does not own: a comment on its line
     starting with `observer` (`Node* parent_ = nullptr;  // observer: the parent owns this node`).

Ref-derived classes are found in the tree itself (`class X : public Ref`, and their subclasses).
With --counting-only (the game and the host, whose scenes keep many plain pointers to their own
children) only rule 1 applies. Several folders may be given. Each finding is printed as
FILE:LINE: message; the exit code is 1 when there is any.
"""
import os
import re
import sys

HAND_COUNTING = re.compile(r"(->\s*(retain|release|autorelease)\s*\(\s*\))|((?<![\w.>])(retain|autorelease)\s*\(\s*\)\s*;)")
RETAINED_COMMENT = re.compile(r"//\s*retained\b")
CLASS_DECL = re.compile(r"\b(?:class|struct)\s+(\w+)(?:\s+final)?\s*:\s*([^{;]+)")
BASE_NAME = re.compile(r"(?:public|protected|private)?\s*(?:virtual\s+)?([\w:]+)")
SCOPE_OPEN = re.compile(r"^\s*(?:template\s*<[^>]*>\s*)?(class|struct|namespace|union)\b[^;(]*\{\s*(//.*)?$")
RAW_REF_POINTER = re.compile(r"\b(\w+)\s*\*")
EXEMPT_FILES = {os.path.join("base", "Ref.h"), os.path.join("base", "Ref.cpp")}


def sources(root):
    for folder, _, files in os.walk(root):
        for name in sorted(files):
            if name.endswith((".h", ".cpp", ".hpp", ".cc")):
                yield os.path.join(folder, name)


def strip_strings(line):
    return re.sub(r'"(?:\\.|[^"\\])*"', '""', line)


def ref_classes(paths):
    bases = {}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for m in CLASS_DECL.finditer(f.read()):
                names = [BASE_NAME.match(b.strip()).group(1).split("::")[-1] for b in m.group(2).split(",") if b.strip()]
                bases.setdefault(m.group(1), set()).update(names)
    derived = {"Ref"}
    grew = True
    while grew:
        grew = False
        for name, parents in bases.items():
            if name not in derived and parents & derived:
                derived.add(name)
                grew = True
    return derived


def declaration_scopes(lines):
    """Yields (line number, line, in_declaration_scope) with a simple brace stack: class, struct,
    union and namespace bodies are declaration scopes, every other brace is code."""
    stack = []
    for number, raw in enumerate(lines, 1):
        line = strip_strings(raw.split("//", 1)[0])
        in_scope = not stack or stack[-1] == "decl"
        yield number, raw, in_scope
        opens_scope = SCOPE_OPEN.match(line) and not re.match(r"^\s*enum\b", line)
        for ch in line:
            if ch == "{":
                stack.append("decl" if opens_scope else "code")
                opens_scope = False
            elif ch == "}" and stack:
                stack.pop()


def member_pointer_types(code, refs):
    code = re.sub(r"std::function\s*<[^;]*>", "", code)  # a callback's signature owns nothing
    return [m.group(1) for m in RAW_REF_POINTER.finditer(code) if m.group(1) in refs]


def check_file(path, rel, refs, findings, members=True):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    if rel in EXEMPT_FILES:
        return
    for number, raw, in_scope in declaration_scopes(lines):
        code = strip_strings(raw.split("//", 1)[0])
        comment = raw.split("//", 1)[1] if "//" in raw else ""
        where = "%s:%d" % (path, number)
        if HAND_COUNTING.search(code):
            findings.append("%s: counts references by hand; hold the object in a RefPtr" % where)
        if RETAINED_COMMENT.search(raw):
            findings.append("%s: a '// retained' member; make it a RefPtr" % where)
        if not members or not in_scope or not code.rstrip().endswith(";") or "(" in re.sub(r"std::function\s*<[^;]*>", "", code):
            continue
        if re.match(r"^\s*(using|typedef|friend|return|static_assert|template|#)", code):
            continue
        types = member_pointer_types(code, refs)
        if types and not comment.strip().startswith("observer"):
            findings.append("%s: raw pointer to %s held as a member; own it with RefPtr<%s>, or mark the line "
                            "'// observer: ...' when something else owns it" % (where, types[0], types[0]))


def main(argv):
    args = argv[1:]
    members = "--counting-only" not in args
    roots = [a for a in args if a != "--counting-only"]
    if not roots:
        roots = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "engine")]
    findings = []
    classes = 0
    for root in (os.path.normpath(r) for r in roots):
        paths = list(sources(root))
        refs = ref_classes(paths)
        classes += len(refs)
        for path in paths:
            check_file(path, os.path.relpath(path, root), refs, findings, members)
    for line in findings:
        print(line)
    what = "rule: owning = RefPtr, observing = raw pointer marked '// observer'" if members else "no counting by hand"
    if findings:
        print("check-ownership: %d finding(s) in %s (%s)" % (len(findings), " ".join(roots), what))
        return 1
    print("check-ownership: %s passes (%s)" % (" ".join(roots), what))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

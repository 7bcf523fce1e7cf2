#!/usr/bin/env python3
"""Counts the member functions of a class and who uses them.

Usage: scripts/count-frame-functions.py [--list] [header [class]]
       (default: mainframe/CMainFrame.h, CMainFrame; run from the top of the tree)

A function is a name declared with a parameter list in the class body (overloads and the
constructor/destructor count once each; deleted copies, operators and data members do not).
"Own files" are the files named after the class (mainframe/CMainFrame*.{h,cpp}). A name is
"used by another file" when it occurs as a whole word in a source file outside the own files;
"only by tests" when every such file lies under tests/. Names are matched as words, so a
function named like a common word (update, show) counts as used wherever that word stands:
the figures are an upper bound on use, the same way before and after a change.
"""
import os, re, sys

args = [a for a in sys.argv[1:] if not a.startswith("--")]
listing = "--list" in sys.argv
header = args[0] if args else "mainframe/CMainFrame.h"
cls = args[1] if len(args) > 1 else os.path.splitext(os.path.basename(header))[0]

text = open(header).read()
text = re.sub(r"//[^\n]*", "", text)
start = re.search(r"\bclass\s+" + cls + r"\b[^;{]*\{", text)
depth, i = 1, start.end()
body_start = i
while depth:
    depth += {"{": 1, "}": -1}.get(text[i], 0)
    i += 1
body = text[body_start:i - 1]

# Drop nested class/struct/enum bodies and inline function bodies, keeping the access labels.
flat, depth, j = [], 0, 0
nested = re.compile(r"\b(class|struct|enum)\b[^;{()]*\{")
while j < len(body):
    c = body[j]
    if depth == 0:
        m = nested.match(body, j)
        if m and (j == 0 or not (body[j - 1].isalnum() or body[j - 1] == "_")):
            depth = 1
            j = m.end()
            flat.append(";")
            continue
        if c == "{":
            depth = 1
            flat.append(";")
        else:
            flat.append(c)
    else:
        depth += {"{": 1, "}": -1}.get(c, 0)
        if depth == 0 and body[j + 1:j + 2] == ";":
            j += 1
    j += 1
flat = "".join(flat)

access = "private"
functions = {}  # name -> access (public wins over others for an overload)
for stmt in re.split(r"(;|public:|protected:|private:)", flat):
    s = stmt.strip()
    if s in ("public:", "protected:", "private:"):
        access = s[:-1]
        continue
    if "(" not in s or "= delete" in s or "operator" in s or s.startswith(("using", "friend", "Q_OBJECT")):
        continue
    m = re.search(r"(~?\b[A-Za-z_]\w*)\s*\(", s)
    if not m or m.group(1) in ("Q_OBJECT",):
        continue
    name = m.group(1)
    if functions.get(name) != "public":
        functions[name] = access

own_prefix = os.path.join(os.path.dirname(header), cls)
sources = []
for root, dirs, files in os.walk("."):
    dirs[:] = [d for d in dirs if d not in ("build", ".git")]
    for f in files:
        if f.endswith((".h", ".cpp")):
            p = os.path.relpath(os.path.join(root, f))
            if not p.startswith(own_prefix):
                sources.append(p)
contents = {p: open(p, errors="replace").read() for p in sources}

unused, tests_only = [], []
public_unused, public_tests_only = [], []
for name in sorted(functions):
    if name.startswith("~") or name == cls:
        continue
    word = re.compile(r"\b" + re.escape(name) + r"\b")
    users = [p for p, t in contents.items() if word.search(t)]
    if not users:
        unused.append(name)
        if functions[name] == "public":
            public_unused.append(name)
    elif all(p.startswith("tests/") for p in users):
        tests_only.append(name)
        if functions[name] == "public":
            public_tests_only.append(name)

public = [n for n, a in functions.items() if a == "public"]
print(f"{cls}: {len(functions)} functions, {len(public)} public, "
      f"{len(unused)} used by no other file, {len(tests_only)} used only by tests")
print(f"  of the public ones: {len(public_unused)} used by no other file, "
      f"{len(public_tests_only)} used only by tests")
if listing:
    print("functions:", " ".join(f"{n}({a[:3]})" for n, a in sorted(functions.items())))
    print("public, used by no other file:", " ".join(public_unused))
    print("public, used only by tests:", " ".join(public_tests_only))
    print("used by no other file:", " ".join(unused))
    print("used only by tests:", " ".join(tests_only))

#!/usr/bin/env python3
"""Fails when folders of src/engine/ include each other in a cycle.

Each folder of the engine is one concern; a folder may lean on others only one way, so each can be
read (and tested) with the ones below it alone. Prints the folder graph and each cycle found.
Usage: tools/check-engine-folders.py [src/engine]
"""
import os
import re
import sys

# Cycles let through, each an exact folder set with its reason. None today: the tweens know no
# interface piece (the fades and colours of ui graphics live in ui/UiTweens.h).
KNOWN = []

INCLUDE = re.compile(r'^\s*#\s*include\s+"engine/([^"]+)"', re.M)


def folder(rel):
    return rel.split("/")[0] if "/" in rel else "."


def graph(root):
    edges = {}
    for here, _, files in os.walk(root):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(here, name)
            src = folder(os.path.relpath(path, root))
            with open(path, encoding="utf-8") as f:
                for target in INCLUDE.findall(f.read()):
                    dst = folder(target)
                    if dst != src:
                        edges.setdefault(src, set()).add(dst)
    return edges


def cycles(edges):
    """Strongly connected components of more than one folder (Tarjan)."""
    index, low, stack, on, out = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in edges.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = set()
            while True:
                w = stack.pop()
                on.discard(w)
                part.add(w)
                if w == v:
                    break
            if len(part) > 1:
                out.append(part)

    for v in sorted(set(edges) | {w for ws in edges.values() for w in ws}):
        if v not in index:
            visit(v)
    return out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src", "engine")
    edges = graph(root)
    for src in sorted(edges):
        print(f"{src} -> {' '.join(sorted(edges[src]))}")
    bad = [c for c in cycles(edges) if c not in KNOWN]
    for c in bad:
        print("cycle between engine folders: " + " ".join(sorted(c)), file=sys.stderr)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())

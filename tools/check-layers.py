#!/usr/bin/env python3
"""Fails when a folder of src/ includes a header of a folder above it, or when the folders at the
game's level include each other in a circle. Known exceptions are listed, with their reason, in
tools/layer-exceptions.txt; only a new upward include fails.

Usage: check-layers.py [source root] [exceptions file]
"""
import re
import sys
from pathlib import Path

# Lowest first. The folders on one line share a level: they may include each other, in one direction.
LEVELS = [
    ["engine"],
    ["core"],
    ["data"],
    ["state"],
    ["services"],
    ["ui"],
    ["game", "shop", "settings", "redeem"],
    ["app"],
]
LEVEL_OF = {folder: i for i, names in enumerate(LEVELS) for folder in names}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    top = path.split("/", 1)[0]
    return top if top in LEVEL_OF else None


def read_exceptions(path):
    allowed = set()
    if not path.exists():
        return allowed
    for line in path.read_text().splitlines():
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        source, _, header = line.partition("->")
        allowed.add((source.strip(), header.strip()))
    return allowed


def main():
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent
    exceptions = Path(sys.argv[2]) if len(sys.argv) > 2 else root / "tools" / "layer-exceptions.txt"
    allowed = read_exceptions(exceptions)
    src = root / "src"

    includes = []  # (file, line number, its folder, header, the header's folder)
    for f in sorted(src.rglob("*")):
        if f.suffix not in (".h", ".cpp") or not f.is_file():
            continue
        rel = f.relative_to(src).as_posix()
        own = folder_of(rel)
        if own is None:
            continue
        for n, text in enumerate(f.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(text)
            if m and folder_of(m.group(1)) is not None:
                includes.append((rel, n, own, m.group(1), folder_of(m.group(1))))

    includes = [i for i in includes if (f"src/{i[0]}", i[3]) not in allowed]
    # Folders of one level that include each other, directly or round a circle.
    edges = {}
    for _, _, own, _, other in includes:
        if own != other and LEVEL_OF[own] == LEVEL_OF[other]:
            edges.setdefault(own, set()).add(other)

    def reaches(a, b, seen=()):
        return any(n == b or (n not in seen and reaches(n, b, seen + (a,))) for n in edges.get(a, ()))

    bad = []
    for rel, n, own, header, other in includes:
        if LEVEL_OF[other] > LEVEL_OF[own]:
            bad.append(f"src/{rel}:{n}: {own} includes {header}, from {other} above it")
        elif own != other and LEVEL_OF[other] == LEVEL_OF[own] and reaches(other, own):
            bad.append(f"src/{rel}:{n}: {own} includes {header}, and {other} leads back to {own}")

    for line in bad:
        print(line)
    if bad:
        print(f"{len(bad)} include(s) break the layers; fix them or list them, with the reason, in "
              f"{exceptions}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

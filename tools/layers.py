#!/usr/bin/python3
"""Checks that no folder includes a header of a folder that includes it.

Headers are included with their folder ("text/text_routines.h"), so each
include line is an edge of the folder graph; any cycle in that graph fails.
With --graph it prints the edges instead, one "folder -> folder" a line.
"""
import pathlib
import re
import subprocess
import sys

root = pathlib.Path(__file__).resolve().parent.parent
include = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]+"', re.M)
sources = subprocess.run(["git", "ls-files", "*.cpp", "*.h"], cwd=root, check=True,
                         capture_output=True, text=True).stdout.split()

edges = {}
for source in sources:
    folder = source.split("/")[0]
    if folder in ("tests", "fuzz", "tools") or "/" not in source:
        continue
    for target in include.findall((root / source).read_text(errors="replace")):
        if target != folder and (root / target).is_dir():
            edges.setdefault(folder, {}).setdefault(target, source)

if "--graph" in sys.argv:
    for folder in sorted(edges):
        print(f"{folder} -> {' '.join(sorted(edges[folder]))}")
    sys.exit(0)

# Depth-first search for a cycle; report the first one with the files that make it.
state = {}
def visit(folder, path):
    state[folder] = "open"
    for target in sorted(edges.get(folder, {})):
        if state.get(target) == "open":
            cycle = path[path.index(target):] + [target]
            print("folder cycle: " + " -> ".join(cycle))
            for a, b in zip(cycle, cycle[1:]):
                print(f"  {edges[a][b]} includes a header of {b}/")
            return True
        if target not in state and visit(target, path + [target]):
            return True
    state[folder] = "done"
    return False

for folder in sorted(edges):
    if folder not in state and visit(folder, [folder]):
        sys.exit(1)
print(f"layers: no folder cycle among {len(edges)} folders")

#!/usr/bin/python3
"""Checks every include of the product's code against cmake/layers.txt.

Headers are included with their folder ("text/text_routines.h"), so each
include line is an edge of the folder graph. It fails when
  - a folder includes a header of a folder it may not use (the ones its
    line in cmake/layers.txt names, and what those may use),
  - the list itself has a cycle, names an unknown folder, or leaves out a
    folder that holds sources,
  - two units include each other (a unit: a .h and its .cpp, the same path
    without the extension), which makes neither the lower one.
With --graph it prints the edges the includes make instead, one
"folder -> folder ..." a line.
"""
import pathlib
import re
import subprocess
import sys

root = pathlib.Path(__file__).resolve().parent.parent
LIST = "cmake/layers.txt"
# Not layers: they may use every folder.
OUTSIDE = ("tests", "fuzz", "tools")
include = re.compile(r'^\s*#\s*include\s+"(([a-z_]+)/[^"]+)"', re.M)


def read_layers(text):
    """The list: {folder: [folders it names]} in the order written; problems."""
    layers, problems = {}, []
    for number, line in enumerate(text.splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        folder, colon, allowed = line.partition(":")
        folder = folder.strip()
        if not colon or not re.fullmatch(r"[a-z_]+", folder):
            problems.append(f"{LIST}:{number}: not \"folder: allowed ...\": {line!r}")
        elif folder in layers:
            problems.append(f"{LIST}:{number}: {folder} is listed twice")
        else:
            layers[folder] = allowed.split()
    order = list(layers)
    for folder, allowed in layers.items():
        for target in allowed:
            if target not in layers:
                problems.append(f"{LIST}: {folder} may use {target}, which is not a listed folder")
            elif order.index(target) > order.index(folder):
                # (CMake reads the list in one pass, bottom up.)
                problems.append(f"{LIST}: {folder} may use {target}, which is listed after it: list each "
                                f"folder below the ones it uses")
    return layers, problems


def list_cycle(layers):
    """A cycle of the list as [a, b, ..., a], or None."""
    state = {}

    def visit(folder, path):
        state[folder] = "open"
        for target in layers.get(folder, []):
            if state.get(target) == "open":
                return path[path.index(target):] + [target]
            if target not in state:
                found = visit(target, path + [target])
                if found:
                    return found
        state[folder] = "done"
        return None

    for folder in layers:
        if folder not in state:
            found = visit(folder, [folder])
            if found:
                return found
    return None


def usable(layers):
    """Each folder's folders it may use: its own line's and theirs, transitively."""
    closure = {}

    def below(folder):
        if folder not in closure:
            closure[folder] = set()
            for target in layers.get(folder, []):
                closure[folder] |= {target} | below(target)
        return closure[folder]

    for folder in layers:
        below(folder)
    return closure


def main(arguments):
    # Files not yet added count too, so that the check sees a change before it is committed.
    sources = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard", "*.cpp", "*.h"],
                             cwd=root, check=True, capture_output=True, text=True).stdout.split()
    sources = [s for s in sources if (root / s).is_file()]
    sources = [s for s in sources if "/" in s and s.split("/")[0] not in OUTSIDE]
    includes = {s: include.findall((root / s).read_text(errors="replace")) for s in sources}

    if "--graph" in arguments:
        edges = {}
        for source, found in includes.items():
            folder = source.split("/")[0]
            for _, target in found:
                if target != folder and (root / target).is_dir():
                    edges.setdefault(folder, set()).add(target)
        for folder in sorted(edges):
            print(f"{folder} -> {' '.join(sorted(edges[folder]))}")
        return 0

    layers, problems = read_layers((root / LIST).read_text())
    cycle = list_cycle(layers)
    if cycle:
        problems.append(f"{LIST} has a cycle: " + " -> ".join(cycle))
        closure = {}
    else:
        closure = usable(layers)
    for folder in sorted({s.split("/")[0] for s in sources} - set(layers)):
        problems.append(f"{folder}/ holds sources but is not in {LIST}")
    for folder in layers:
        if not (root / folder).is_dir():
            problems.append(f"{LIST} lists {folder}, which is no folder")

    if not cycle:
        for source, found in includes.items():
            folder = source.split("/")[0]
            if folder not in layers:
                continue
            for header, target in found:
                if target != folder and (root / target).is_dir() and target not in closure[folder]:
                    problems.append(f"{source} includes {header}: {folder}/ may not use {target}/ "
                                    f"(it may use: {' '.join(sorted(closure[folder])) or 'nothing'}; {LIST})")

    # The units: which units' headers each unit includes, and through which file.
    unit_includes = {}
    for source, found in includes.items():
        unit = source.rsplit(".", 1)[0]
        for header, _ in found:
            target = header.rsplit(".", 1)[0]
            if target != unit and (root / header).is_file():
                unit_includes.setdefault(unit, {}).setdefault(target, source)
    for unit in sorted(unit_includes):
        for target in sorted(unit_includes[unit]):
            if unit < target and unit in unit_includes.get(target, {}):
                problems.append(f"units include each other: {unit} and {target} "
                                f"({unit_includes[unit][target]} includes {target}.h, "
                                f"{unit_includes[target][unit]} includes {unit}.h)")

    for problem in problems:
        print("layers: " + problem)
    if problems:
        return 1
    print(f"layers: every include of {len(layers)} folders is within {LIST}, no two units include each other")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

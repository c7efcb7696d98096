#!/usr/bin/env python3
"""Holds the libraries' and programs' link lines to the layer table in CONTRIBUTING.md.

Usage: check_layers.py LAYERS.TSV CONTRIBUTING.md SOURCE_DIR

Each library and program of the layers' folders must have a row in the table, and link exactly
what its row says. A link to one of our libraries must run downwards (to a lower layer) and be
used: some source of the linking target includes a header of that library. Every header of one
of our libraries that a target includes must be its own or one of a library it links directly,
and the files of one library must not include each other in a circle (file pairs a.h/a.cpp
count as one concept).
"""
import os
import re
import sys


def read_table(path):
    """The rows of the table that follows the heading of the layers: name -> (folder, layer, links)."""
    rows = {}
    text = open(path, encoding="utf-8").read()
    start = text.index("<!-- layer table -->")
    for line in text[start:].splitlines()[1:]:
        if not line.startswith("|"):
            if rows:
                break
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 4 or cells[0] in ("target", "") or set(cells[0]) <= set("-: "):
            continue
        name = cells[0].strip("`")
        links = set(re.findall(r"`([^`]+)`", cells[3]))
        rows[name] = (cells[1].strip("`").rstrip("/"), float(cells[2]), links)
    return rows


def read_targets(path):
    targets = {}
    for line in open(path, encoding="utf-8"):
        name, folder, links, sources = (line.rstrip("\n").split("\t") + ["", "", ""])[:4]
        targets[name] = (folder, set(filter(None, links.split(";"))),
                         [s for s in sources.split(";") if s])
    return targets


def includes_of(source_dir, folder, sources):
    """Each source's own name -> the basenames of the headers it includes in quotes."""
    found = {}
    for source in sources:
        path = source if os.path.isabs(source) else os.path.join(source_dir, folder, source)
        if not os.path.isfile(path):
            continue
        names = found.setdefault(os.path.basename(path), set())
        for line in open(path, encoding="utf-8", errors="replace"):
            m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
            if m:
                names.add(os.path.basename(m.group(1)))
    return found


def includes(source_dir, folder, sources):
    return set().union(*includes_of(source_dir, folder, sources).values())


def stem(name):
    return os.path.splitext(name)[0]


def include_circle(files):
    """A circle of includes between the concepts of one library, as a list of names, or None."""
    concepts = {stem(name) for name in files}
    edges = {c: set() for c in concepts}
    for name, included in files.items():
        for header in included:
            if stem(header) in concepts and stem(header) != stem(name):
                edges[stem(name)].add(stem(header))
    state = {}
    path = []

    def visit(node):
        state[node] = 1
        path.append(node)
        for nxt in sorted(edges[node]):
            if state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        path.pop()
        state[node] = 2
        return None

    for node in sorted(concepts):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    tsv, contributing, source_dir = sys.argv[1:4]
    table = read_table(contributing)
    targets = read_targets(tsv)
    faults = []
    owner = {}
    for name, (folder, _, sources) in targets.items():
        for source in sources:
            if source.endswith(".h"):
                owner.setdefault(os.path.basename(source), name)
    for name, (folder, links, sources) in sorted(targets.items()):
        if name not in table:
            faults.append(f"{name} ({folder}/) has no row in the layer table")
            continue
        row_folder, layer, row_links = table[name]
        if row_folder != folder:
            faults.append(f"{name}: lies in {folder}/, the table says {row_folder}/")
        if links != row_links:
            extra = ", ".join(sorted(links - row_links)) or "nothing"
            missing = ", ".join(sorted(row_links - links)) or "nothing"
            faults.append(f"{name}: links {extra} beyond the table, and not {missing} that it names")
        files = includes_of(source_dir, folder, sources)
        used = set().union(*files.values())
        own = {os.path.basename(s) for s in sources}
        for header in sorted(used - own):
            library = owner.get(header)
            if library and library != name and library not in links:
                faults.append(f"{name} includes {header} of {library} but does not link it")
        circle = include_circle(files)
        if circle:
            faults.append(f"{name}: its files include each other in a circle: {' -> '.join(circle)}")
        for link in sorted(links & table.keys()):
            if table[link][1] >= layer:
                faults.append(f"{name} (layer {layer:g}) links {link} (layer {table[link][1]:g}): not downwards")
            if link in targets:
                link_folder, _, link_sources = targets[link]
                headers = {os.path.basename(s) for s in link_sources if s.endswith(".h")}
                if headers and not headers & used:
                    faults.append(f"{name} links {link} but includes none of its headers")
    for name in sorted(table.keys() - targets.keys()):
        faults.append(f"the layer table names {name}, which the build does not have")
    for fault in faults:
        print(fault)
    print(f"layers: {len(targets)} targets checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

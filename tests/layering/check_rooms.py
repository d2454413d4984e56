#!/usr/bin/env python3
"""Draws the house from the code and fails on a circle.

A room is a source file with its header (src/app/PaintRun.cpp and
src/app/PaintRun.h are the room app/PaintRun).  Every #include "x/y.h" of a
file in a room is an arrow from that room to the room of the header.  Two
rooms that reach each other through arrows (directly or round a longer
circle) are reported, with one circle that joins them, and the check fails.

    check_rooms.py [SRC] [--draw]

Groups of rooms that are parts of one class family, calling each other by
design (the class library's and the grid pack's object models), are listed
in TWINS with the reason; they are printed but do not fail the check.  Any
other circle does, and so does a listed group that grows.

--draw prints the arrows between folders as well (which folder's rooms
include which folder's headers, with counts): the house as the code has it.
"""
import os
import re
import sys
from collections import defaultdict

TWINS = {
    frozenset({"platform/data/DB", "platform/data/DBFields"}):
        "the dataset creates its fields by type; the fields read the dataset's record buffer",
    frozenset({"platform/system/ReplacingFiles", "platform/system/Streams"}):
        "a file stream writes through a replacing file, which copies the old file through streams",
    frozenset({"platform/graphics/Fonts", "platform/graphics/TextMetrics"}):
        "a font is measured by the text metrics, which take the font",
    frozenset({"platform/graphics/Bitmap", "platform/graphics/Canvas"}):
        "a bitmap has a canvas and the canvas draws on bitmaps",
    frozenset({"gridpack/CustomTableView", "gridpack/DBTableView", "gridpack/DataController",
               "gridpack/DataSummary", "gridpack/Grid", "gridpack/GridRecords", "gridpack/GridView",
               "gridpack/TableView", "gridpack/TableViewInfo"}):
        "the grid's object model: grid, views, data controller, records and summaries refer to each other",
    frozenset({"gridpack/BandedTableView", "gridpack/BandedTableViewInfo"}):
        "a view and the layout information computed for it",
    frozenset({"gridpack/CardView", "gridpack/CardViewInfo", "gridpack/CardViewRowLayout"}):
        "a view and the layout information computed for it",
    frozenset({"gridpack/ChartView", "gridpack/ChartViewInfo"}):
        "a view and the layout information computed for it",
    frozenset({"export/core/ExportEngine", "export/core/ExportStyleManager"}):
        "the engine frees the style registry at shut-down; the style manager starts the engine",
    frozenset({"platform/office/OfficeWordProcessor", "platform/office/WordProcessor"}):
        "the service chooses the office implementation, which implements the service",
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def rooms_of(src):
    arrows = defaultdict(set)
    rooms = set()
    for folder, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(folder, name)
            room = os.path.splitext(os.path.relpath(path, src))[0]
            rooms.add(room)
            with open(path, encoding="utf-8", errors="replace") as f:
                for header in INCLUDE.findall(f.read()):
                    target = os.path.splitext(header)[0]
                    if os.path.exists(os.path.join(src, header)) and target != room:
                        arrows[room].add(target)
    return rooms, arrows


def circles(rooms, arrows):
    """The groups of rooms that reach each other (Tarjan's strongly
    connected components, iteratively), each of two or more rooms."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for start in sorted(rooms):
        if start in index:
            continue
        work = [(start, iter(sorted(arrows[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            room, targets = work[-1]
            advanced = False
            for target in targets:
                if target not in index:
                    index[target] = low[target] = counter
                    counter += 1
                    stack.append(target)
                    on_stack.add(target)
                    work.append((target, iter(sorted(arrows[target]))))
                    advanced = True
                    break
                if target in on_stack:
                    low[room] = min(low[room], index[target])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[room])
            if low[room] == index[room]:
                group = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    group.append(member)
                    if member == room:
                        break
                if len(group) > 1:
                    found.append(sorted(group))
    return found


def one_circle(group, arrows):
    """A shortest path from the group's first room back to itself."""
    members = set(group)
    start = group[0]
    previous = {start: None}
    queue = [start]
    while queue:
        room = queue.pop(0)
        for target in sorted(arrows[room]):
            if target == start:
                path = [room]
                while previous[path[-1]] is not None:
                    path.append(previous[path[-1]])
                return list(reversed(path)) + [start]
            if target in members and target not in previous:
                previous[target] = room
                queue.append(target)
    return group


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    src = args[0] if args else os.path.join(os.path.dirname(__file__), "..", "..", "src")
    rooms, arrows = rooms_of(src)
    if "--draw" in sys.argv:
        folders = defaultdict(int)
        for room, targets in arrows.items():
            for target in targets:
                a, b = os.path.dirname(room), os.path.dirname(target)
                if a != b:
                    folders[(a, b)] += 1
        for (a, b), count in sorted(folders.items()):
            print(f"{a} -> {b} ({count})")
    found = circles(rooms, arrows)
    failed = False
    for group in found:
        path = " -> ".join(one_circle(group, arrows))
        reason = TWINS.get(frozenset(group))
        if reason:
            print(f"twins: {path} ({reason})")
        else:
            print("circle: " + path)
            failed = True
    if failed:
        return 1
    print(f"{len(rooms)} rooms, {sum(len(t) for t in arrows.values())} arrows, no circle")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Holds the includes under src/ to the layering that DESIGN.md draws.

Every #include "..." between two folders of src/ must follow an arrow of the table below, and no unit (a header
and its source) may reach itself again through the includes of other units. Qt headers are held to the
folders' own rules: base/ sees QtCore only, scan/ and import/ never see Qt Widgets.

Usage: layering.py SRC_DIR QT_INCLUDE_DIR
"""

import os
import re
import sys

# The arrows, as DESIGN.md's layout draws them: each folder may include from the folders listed.
ALLOWED = {
    "app": {"ui", "scan", "import", "workbook", "platform", "csv", "text", "base"},
    "cli": {"scan", "import", "workbook", "platform", "csv", "text", "base"},
    "ui": {"scan", "import", "platform", "base"},
    "scan": {"platform", "base"},
    "import": {"csv", "text", "platform", "base"},
    "workbook": {"xlsx", "csv", "text", "platform", "base"},
    "platform": {"text", "base"},
    "csv": {"base"},
    "text": {"base"},
    "base": set(),
    "xlsx": set(),
    "": {"app"},  # main.cpp creates the application and nothing else
}

# never: scan <-> import; import or scan -> workbook; anything -> app; cli -> ui; base, text or csv -> platform
NEVER = (
    {("scan", "import"), ("import", "scan"), ("import", "workbook"), ("scan", "workbook"), ("cli", "ui")}
    | {(folder, "app") for folder in ALLOWED if folder != ""}
    | {(folder, "platform") for folder in ("base", "text", "csv")}
)

# The Qt modules a folder may see; a folder not listed may see any module it links.
QT_MODULES_ONLY = {"base": {"QtCore"}}
QT_MODULES_NEVER = {"scan": {"QtWidgets"}, "import": {"QtWidgets"}}

# Cycles between units known today, each with the change that ends it. The test fails when one of them is gone,
# so that it leaves this list too.
EXPECTED_CYCLES = {}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
SOURCE_SUFFIXES = (".h", ".cpp")


def sources(src):
    for folder, _, names in os.walk(src):
        for name in sorted(names):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, name), src)


def folder_of(relative):
    parts = relative.split(os.sep)
    return parts[0] if len(parts) > 1 else ""


def unit_of(relative):
    return os.path.splitext(relative)[0].replace(os.sep, "/")


def resolve(src, including, target):
    """The path under src/ of a quoted include, or None when it is not one of ours."""
    for candidate in (target, os.path.join(os.path.dirname(including), target)):
        if os.path.isfile(os.path.join(src, candidate)):
            return os.path.normpath(candidate)
    return None


def qt_module(qt_include, header):
    """The Qt module that provides header (<QWidget>, <QtWidgets/QWidget>), or None when it is not Qt's."""
    first = header.split("/")[0]
    if "/" in header and first.startswith("Qt") and os.path.isdir(os.path.join(qt_include, first)):
        return first
    if not header.startswith("Q"):
        return None
    for module in sorted(os.listdir(qt_include)):
        if os.path.isfile(os.path.join(qt_include, module, header)):
            return module
    return None


def strongly_connected(graph):
    """Tarjan's components of more than one unit, or of one unit that includes itself."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for following in sorted(graph.get(node, ())):
            if following not in index:
                visit(following)
                low[node] = min(low[node], low[following])
            elif following in on_stack:
                low[node] = min(low[node], index[following])
        if low[node] == index[node]:
            component = set()
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.add(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append(frozenset(component))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return found


def check(src, qt_include):
    problems = []
    graph = {}
    for relative in sources(src):
        folder = folder_of(relative)
        unit = unit_of(relative)
        graph.setdefault(unit, set())
        with open(os.path.join(src, relative), encoding="utf-8") as file:
            text = file.read()
        for line, (kind, target) in ((text.count("\n", 0, m.start()) + 1, m.groups())
                                     for m in INCLUDE.finditer(text)):
            where = f"src/{relative}:{line}"
            if kind == '"':
                included = resolve(src, relative, target)
                if included is None:
                    problems.append(f"{where}: includes \"{target}\", which is not under src/")
                    continue
                to_folder = folder_of(included)
                if unit_of(included) != unit:
                    graph[unit].add(unit_of(included))
                if to_folder == folder:
                    continue
                if (folder, to_folder) in NEVER:
                    problems.append(f"{where}: {folder or 'main'}/ includes {to_folder}/ ({target}), "
                                    f"an arrow that must never be")
                elif to_folder not in ALLOWED.get(folder, set()):
                    problems.append(f"{where}: {folder or 'main'}/ includes {to_folder}/ ({target}), "
                                    f"an arrow the layering does not draw")
            else:
                module = qt_module(qt_include, target)
                if module is None:
                    continue
                only = QT_MODULES_ONLY.get(folder)
                if (only is not None and module not in only) or module in QT_MODULES_NEVER.get(folder, ()):
                    problems.append(f"{where}: {folder}/ includes <{target}> of {module}, "
                                    f"which {folder}/ never sees")
    cycles = strongly_connected(graph)
    for cycle in cycles:
        if cycle in EXPECTED_CYCLES:
            print(f"expected failure: units include each other in a circle: {', '.join(sorted(cycle))} "
                  f"({EXPECTED_CYCLES[cycle]})")
            continue
        problems.append(f"units include each other in a circle: {', '.join(sorted(cycle))}")
    for cycle in EXPECTED_CYCLES:
        if cycle not in cycles:
            problems.append(f"the expected cycle {', '.join(sorted(cycle))} is gone: take it out of "
                            f"EXPECTED_CYCLES in {os.path.basename(__file__)}")
    return problems


def main(arguments):
    if len(arguments) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    for arrow in NEVER:
        assert arrow[1] not in ALLOWED.get(arrow[0], set()), f"the table draws a forbidden arrow {arrow}"
    problems = check(arguments[1], arguments[2])
    for problem in problems:
        print(problem)
    print(f"{len(problems)} layering problem(s)" if problems else "the includes follow the layering")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/python3
"""Checks the program's folders against their layers: a folder includes only folders of the
layers below its own, and no folders include each other in a cycle.

    include_layers.py ROOT [CORE_FOLDER...]    the check; the core folders as the build lists them
    include_layers.py --graph ROOT             the folder include graph as it is

An include is a quoted or angled path that names a file of the tree: beside the including file
or from ROOT (the one include directory of the build). Includes of other files (the system's,
Box2D's, generated headers) are not the tree's and do not count.
"""

import os
import re
import sys

# Bottom first. A folder may include its own files and the folders of every layer below its
# own, never one of its own layer or above.
LAYERS = [
    # Plain #defines shared by the resource script and the code.
    ["resources"],
    # The world, and the save file's text: neither knows the klots.
    ["physics", "persist"],
    ["klots"],
    ["render"],
    ["app"],
    ["platform/headless", "platform/linux", "platform/win32"],
    # The Linux desktop shells, on their shared parts.
    ["platform/wayland", "platform/x11"],
    # The Linux program's main, which chooses between them.
    ["platform/linux_program"],
]
FOLDERS = {folder for layer in LAYERS for folder in layer}
# The portable core: every layer between the shared ids and the platforms.
CORE = {folder for layer in LAYERS[1:] for folder in layer if not folder.startswith("platform/")}
SOURCE_SUFFIXES = (".h", ".cpp", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(folder):
    for depth, layer in enumerate(LAYERS):
        if folder in layer:
            return depth
    return None


def folder_of(relative):
    """The layered folder a file of the tree belongs to, else its top folder."""
    parts = relative.split("/")
    for length in (2, 1):
        folder = "/".join(parts[:length])
        if len(parts) > length and folder in FOLDERS:
            return folder
    return parts[0] if len(parts) > 1 else "."


def includes(root, relative):
    """(line number, include as written, included file relative to root) of a tree file."""
    here = os.path.dirname(relative)
    with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, path = match.groups()
            places = ([os.path.join(here, path)] if kind == '"' else []) + [path]
            for place in places:
                target = os.path.normpath(place)
                if not target.startswith("..") and os.path.isfile(os.path.join(root, target)):
                    written = f"{kind}{path}{'>' if kind == '<' else kind}"
                    yield number, written, target.replace(os.sep, "/")
                    break


def layered_files(root):
    for layer in LAYERS:
        for folder in layer:
            top = os.path.join(root, folder)
            for directory, _, names in os.walk(top):
                for name in sorted(names):
                    if name.endswith(SOURCE_SUFFIXES):
                        path = os.path.join(directory, name)
                        yield os.path.relpath(path, root).replace(os.sep, "/")


def folder_graph(root):
    """{folder: {included folder: every (file, line, include as written) that does it}}."""
    graph = {}
    for relative in layered_files(root):
        source = folder_of(relative)
        for number, written, target in includes(root, relative):
            reached = folder_of(target)
            if reached != source:
                graph.setdefault(source, {}).setdefault(reached, []).append(
                    (relative, number, written))
    return graph


def allowed_below(folder):
    return sorted(f for layer in LAYERS[:layer_of(folder)] for f in layer)


def layer_faults(graph):
    faults = []
    for source in sorted(graph):
        below = ", ".join(allowed_below(source)) or "nothing"
        for reached, places in sorted(graph[source].items()):
            depth = layer_of(reached)
            if depth is not None and depth < layer_of(source):
                continue
            if depth is None:
                why = f"{reached}/ is no layer of the program"
            elif depth == layer_of(source):
                why = f"{reached} is of the same layer as {source}"
            else:
                why = f"{reached} is a layer above {source}"
            faults += [f"{relative}:{number}: #include {written}: {why}; "
                       f"{source} may include only: {below}" for relative, number, written in places]
    return faults


def cycle(graph):
    """A list of folders that include each other round, first repeated at the end; or None."""
    state = {}

    def visit(folder, path):
        state[folder] = "open"
        for reached in sorted(graph.get(folder, {})):
            if state.get(reached) == "open":
                return path[path.index(reached):] + [reached]
            if reached not in state:
                found = visit(reached, path + [reached])
                if found:
                    return found
        state[folder] = "done"
        return None

    for folder in sorted(graph):
        if folder not in state:
            found = visit(folder, [folder])
            if found:
                return found
    return None


def cycle_fault(graph):
    round_trip = cycle(graph)
    if not round_trip:
        return []
    steps = [f"{a} -> {b} ({graph[a][b][0][0]}:{graph[a][b][0][1]})"
             for a, b in zip(round_trip, round_trip[1:])]
    return ["include cycle between folders: " + "; ".join(steps)]


def folder_faults(core_folders):
    faults = [f"core folder {folder}/ is in no layer of this check" for folder in core_folders
              if folder not in CORE]
    faults += [f"{folder}/ is a layer here but no core folder of the build" for folder in CORE
               if folder not in core_folders]
    return faults


def main(arguments):
    if len(arguments) == 2 and arguments[0] == "--graph":
        graph = folder_graph(arguments[1])
        for source in sorted(graph, key=lambda folder: (layer_of(folder), folder)):
            print(f"{source} -> {' '.join(sorted(graph[source]))}")
        return 0
    if not arguments or arguments[0].startswith("-"):
        print(__doc__, file=sys.stderr)
        return 2
    root, core_folders = arguments[0], arguments[1:]
    graph = folder_graph(root)
    faults = folder_faults(core_folders) if core_folders else []
    faults += layer_faults(graph) + cycle_fault(graph)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    edges = sum(len(reached) for reached in graph.values())
    print(f"include layers hold: {edges} folder-to-folder includes, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

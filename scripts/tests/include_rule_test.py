#!/usr/bin/env python3
"""Fails on an include that points upward: each folder of a deliverable may
include only itself and the folders below it (the README draws them), and
only the engine sees its implementation class. Inside the framework and the
engine, which are divided into folders by concern, a concern may include
only itself, the concerns below it and the files at the top of its layer.
Tests and benchmarks may include anything.
    include_rule_test.py [TREE]   (default: this clone)"""

import os
import re
import sys

# Folder -> the folders it may include besides itself.
BELOW = {
    "screensaver/shell": {"screensaver/wf", "screensaver/engine", "screensaver/ph", "screensaver/scrnsave"},
    "screensaver/wf": {"screensaver/pr", "screensaver/video", "screensaver/engine", "screensaver/ph"},
    "screensaver/pr": {"screensaver/engine", "screensaver/d3dx8", "screensaver/ph"},
    "screensaver/video": {"screensaver/ph"},
    "screensaver/engine": {"screensaver/d3dx8", "screensaver/ph"},
    "screensaver/ph": set(),
    "screensaver/d3dx8": set(),
    "screensaver/scrnsave": set(),
    "cinefeed/media": {"cinefeed/file_system"},
    "cinefeed/file_system": set(),
    "tools/cinepack": {"cinefeed/file_system", "tools/wide_paths"},
    "tools/wide_paths": {"cinefeed/file_system"},
    "framehook": set(),
}
# Layer -> its concern folders, each with the concerns it may include
# besides itself. The files at the top of a layer (the engine's object and
# its interface) are open to all of its concerns and may include them. A
# folder missing here is an error: a new concern gets its place first.
CONCERNS = {
    "screensaver/wf": {
        "tree": set(),
        "run_loop": {"tree"},
        "elements": {"tree"},
        "console": {"tree", "run_loop"},
        "desktop": set(),
        "host": {"desktop"},
        "application": {"tree", "run_loop", "elements", "console", "desktop", "host"},
    },
    # Each concern works on the engine object (qtm_impl.h, at the top), never
    # on another concern.
    "screensaver/engine": {
        "graphics": set(),
        "input": set(),
        "resources": set(),
        "sound": set(),
        "system": set(),
    },
}
ONLY_INSIDE = {"screensaver/engine/qtm_impl.h": "screensaver/engine/"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    return next((f for f in sorted(BELOW, key=len, reverse=True) if path.startswith(f + "/")), None)


def concern_of(path, layer):
    """The concern folder of a path inside a layer with concerns, or None for
    a file at the layer's top."""
    rest = path[len(layer) + 1:].split("/")
    return rest[0] if len(rest) > 1 else None


def concern_problem(path, included, layer):
    """What is wrong with an include between two files of one layer, or None."""
    allowed = CONCERNS.get(layer)
    if allowed is None:
        return None
    home, target = concern_of(path, layer), concern_of(included, layer)
    for concern in (home, target):
        if concern is not None and concern not in allowed:
            return "%s includes %s: %s/%s is no concern of the rule's table" % (path, included, layer, concern)
    if home is None or target is None or target == home or target in allowed[home]:
        return None
    return "%s includes %s (%s/%s may include %s)" % (path, included, layer, home,
                                                     ", ".join(sorted(allowed[home])) or "only itself")


def exempt(path):
    parts = path.split("/")
    return any(p == "tests" or p == "bench" or p == "fuzz" for p in parts)


def problems(tree):
    found = []
    for top in ("screensaver", "cinefeed", "tools", "framehook"):
        for root, _, files in os.walk(os.path.join(tree, top)):
            for name in files:
                if not name.endswith((".h", ".c", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(root, name), tree)
                home = folder_of(path)
                if home is None or exempt(path):
                    continue
                with open(os.path.join(tree, path), errors="replace") as f:
                    text = f.read()
                for included in INCLUDE.findall(text):
                    target = folder_of(included)
                    if target is not None and target != home and target not in BELOW[home]:
                        found.append("%s includes %s (%s may include %s)" %
                                     (path, included, home, ", ".join(sorted(BELOW[home])) or "only itself"))
                    if target == home:
                        problem = concern_problem(path, included, home)
                        if problem:
                            found.append(problem)
                    inside = ONLY_INSIDE.get(included)
                    if inside and not path.startswith(inside):
                        found.append("%s includes %s, which only %s may" % (path, included, inside))
    return found


def main():
    tree = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    found = problems(os.path.abspath(tree))
    for line in found:
        print(line)
    print("%s upward include%s" % (len(found) or "no", "" if len(found) == 1 else "s"))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())

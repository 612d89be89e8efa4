#!/usr/bin/env python3
"""Fails on an include that points upward: each folder of a deliverable may
include only itself and the folders below it (the README draws them), and
only the engine sees its implementation class. Tests and benchmarks may
include anything.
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
ONLY_INSIDE = {"screensaver/engine/qtm_impl.h": "screensaver/engine/"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    return next((f for f in sorted(BELOW, key=len, reverse=True) if path.startswith(f + "/")), None)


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

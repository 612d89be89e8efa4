#!/usr/bin/env python3
"""The include rule on small made-up trees: each case is one file with one
include, and the rule must turn down exactly the includes that break it."""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from include_rule_test import problems  # noqa: E402

# (the including file, what it includes, whether the rule accepts it)
CASES = [
    ("screensaver/wf/elements/movie_element.cpp", "screensaver/video/video_clip.h", True),
    ("screensaver/video/video_clip.h", "screensaver/wf/tree/element.h", False),
    ("screensaver/pr/font.cpp", "screensaver/engine/qtm_impl.h", False),
    ("screensaver/engine/graphics/scene.cpp", "screensaver/engine/qtm_impl.h", True),
    ("screensaver/engine/qtm_impl.h", "screensaver/engine/system/frame_clock.h", True),
    ("screensaver/engine/sound/music.cpp", "screensaver/engine/graphics/records.h", False),
    ("screensaver/wf/application/application.h", "screensaver/wf/host/application_win32.h", True),
    ("screensaver/wf/host/application_win32.cpp", "screensaver/wf/application/application.h", False),
    ("screensaver/wf/run_loop/input_router.h", "screensaver/wf/tree/element.h", True),
    ("screensaver/wf/tree/element.h", "screensaver/wf/run_loop/responder.h", False),
    ("screensaver/wf/console/console.cpp", "screensaver/wf/application/application.h", False),
    ("screensaver/wf/desktop/desktop_paths.cpp", "screensaver/wf/host/application_win32.h", False),
    ("screensaver/wf/overlay/overlay.cpp", "screensaver/wf/tree/element.h", False),
    ("screensaver/wf/tests/tree/element_tests.cpp", "screensaver/wf/application/application.h", True),
    ("screensaver/engine/tests/graphics/scene_tests.cpp", "screensaver/engine/sound/music.h", True),
]


def main():
    wrong = []
    for path, included, accepted in CASES:
        with tempfile.TemporaryDirectory() as tree:
            os.makedirs(os.path.join(tree, os.path.dirname(path)))
            with open(os.path.join(tree, path), "w") as f:
                f.write('#include "%s"\n' % included)
            found = problems(tree)
        print("%s -> %s: %s" % (path, included, "; ".join(found) or "accepted"))
        if (not found) != accepted:
            wrong.append("%s -> %s" % (path, included))
    if wrong:
        print("FAIL: the rule got these wrong: " + "; ".join(wrong))
        return 1
    print("PASS: the rule accepts the downward includes and turns down the others")
    return 0


if __name__ == "__main__":
    sys.exit(main())

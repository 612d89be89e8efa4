#!/usr/bin/env python3
"""The release check's reading of the saver's DPI declaration, on the shipped
files: the saver as shipped passes, a file with no manifest fails, and so
does each way the shipped manifest can lose the declaration Windows reads."""
import argparse
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "cmake"))
from check_release_files import PROGRAM_MANIFEST, RT_MANIFEST, dpi_problems  # noqa: E402
from pe_image import PeImage  # noqa: E402

DIST = None

AWARENESS = ("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">"
             "PerMonitorV2, PerMonitor</dpiAwareness>")
AWARE = "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>"

# (what is changed, [(text of the shipped manifest, its replacement)], the
# elements the check must find wrong: none when Windows reads the same).
ALTERED = [
    ("dpiAwareness gone", [(AWARENESS, "")], {"dpiAwareness"}),
    ("dpiAware gone", [(AWARE, "")], {"dpiAware"}),
    ("system-aware only on Windows 8.1 and earlier", [(">true/pm<", ">true<")], {"dpiAware"}),
    ("per-monitor version 1 only", [("PerMonitorV2, PerMonitor<", "PerMonitor<")], {"dpiAwareness"}),
    ("the choices in the wrong order", [("PerMonitorV2, PerMonitor<", "PerMonitor, PerMonitorV2<")],
     {"dpiAwareness"}),
    ("dpiAwareness in the 2005 namespace", [("SMI/2016/WindowsSettings", "SMI/2005/WindowsSettings")],
     {"dpiAwareness"}),
    ("declared twice", [(AWARENESS, AWARENESS + AWARENESS)], {"dpiAwareness"}),
    ("outside windowsSettings, where Windows does not look",
     [("<windowsSettings>", "<windowsSettings/><other>"), ("</windowsSettings>", "</other>")],
     {"dpiAwareness", "dpiAware"}),
    ("the application element in the compatibility namespace",
     [("<application xmlns=\"urn:schemas-microsoft-com:asm.v3\">",
       "<application xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">")], {"dpiAwareness", "dpiAware"}),
    ("no spaces between the choices", [("PerMonitorV2, PerMonitor", "PerMonitorV2,PerMonitor")], set()),
]


def shipped_manifest():
    image = PeImage(os.path.join(DIST, "screensaver.scr"))
    manifest = image.resource(RT_MANIFEST, PROGRAM_MANIFEST)
    if manifest is None:
        raise AssertionError("the shipped saver has no manifest")
    return manifest.decode("utf-8")


class DpiDeclarationTest(unittest.TestCase):
    def test_shipped_saver_declares_per_monitor_awareness(self):
        self.assertEqual(dpi_problems(shipped_manifest().encode()), [])

    def test_altered_manifests(self):
        manifest = shipped_manifest()
        for what, replacements, wrong in ALTERED:
            with self.subTest(what):
                altered = manifest
                for old, new in replacements:
                    self.assertIn(old, altered, "the shipped manifest has changed: mend the case")
                    altered = altered.replace(old, new)
                problems = dpi_problems(altered.encode())
                named = {match.group(1) for problem in problems
                         for match in [re.search(r"declare (\w+) ", problem)] if match}
                self.assertEqual((named, len(problems)), (wrong, len(wrong)), problems)

    def test_files_without_a_readable_declaration(self):
        manifest = shipped_manifest().encode()
        cases = [
            ("a shipped file without a manifest",
             PeImage(os.path.join(DIST, "framehook.dll")).resource(RT_MANIFEST, PROGRAM_MANIFEST), "no manifest"),
            ("a manifest cut short", manifest[:len(manifest) // 2], "no XML"),
            ("another root element", manifest.replace(b"asm.v1", b"asm.v2"), "root"),
        ]
        for what, data, named in cases:
            with self.subTest(what):
                problems = dpi_problems(data)
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(named, problems[0])


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--dist", required=True, help="dist/<arch>, with the shipped files")
    args, rest = parser.parse_known_args()
    DIST = args.dist
    unittest.main(argv=[sys.argv[0]] + rest)

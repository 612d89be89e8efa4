#!/usr/bin/env python3
"""The frame probe on a program with known frames (clear_colours.cpp): its
records and a saved frame must give back their colours and sizes, though the
program asks for no lockable back buffer.
    probe_check.py --program EXE --probe DLL [--wine WINE --prefix-variable VAR]
"""

import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from frame_probe_log import Bitmap, install_probe, near, probe_environment, read_log  # noqa: E402

RED, GREEN, BLUE, YELLOW = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)


def first_frame_colour(i, j):
    """The first frame at grid point (i, j): green in the top-left 80 x 60."""
    x, y = (159 * i // 4, 119 * j // 4)
    return GREEN if x < 80 and y < 60 else RED


# (size, colour at grid point (i, j)) of each present, in order.
EXPECTED = [
    ((160, 120), first_frame_colour),
    ((160, 120), lambda i, j: BLUE),
    ((96, 64), lambda i, j: YELLOW),
]


def check_records(records):
    """What is wrong with the records, or None."""
    if len(records) != len(EXPECTED):
        return "%d presents recorded, %d made" % (len(records), len(EXPECTED))
    for number, (record, (size, colour)) in enumerate(zip(records, EXPECTED), 1):
        if record.present != number:
            return "record %d counts present %d" % (number, record.present)
        if (record.width, record.height) != size:
            return "present %d: back buffer %dx%d, made %dx%d" % (number, record.width, record.height, *size)
        if record.samples is None:
            return "present %d: the back buffer could not be read" % number
        for j in range(5):
            for i in range(5):
                if not near(record.sample(i, j), colour(i, j), 8):
                    return "present %d: %s at %s, drawn %s" % (number, record.sample(i, j), record.point(i, j),
                                                               colour(i, j))
    if records[1].t < records[0].t or records[2].t < records[1].t:
        return "times go backwards: %s" % [r.t for r in records]
    return None


def check_saved_frame(records, frames):
    """Every present is saved (interval 0); the first one's pixels either
    side of the green quarter's corner."""
    for record in records:
        if record.saved is None or not os.path.exists(os.path.join(frames, record.saved)):
            return "present %d: no saved frame" % record.present
    first = Bitmap(os.path.join(frames, records[0].saved))
    if (first.width, first.height) != (160, 120):
        return "the first saved frame is %dx%d" % (first.width, first.height)
    for (x, y), colour in {(0, 0): GREEN, (79, 59): GREEN, (80, 59): RED, (79, 60): RED, (159, 119): RED,
                           (0, 119): RED}.items():
        if not near(first.pixel(x, y), colour, 8):
            return "the first saved frame has %s at (%d, %d), drawn %s" % (first.pixel(x, y), x, y, colour)
    last = Bitmap(os.path.join(frames, records[2].saved))
    if (last.width, last.height) != (96, 64) or not near(last.pixel(95, 63), YELLOW, 8):
        return "the last saved frame is not the 96x64 yellow one"
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--wine", default="/usr/lib/wine/wine64")
    parser.add_argument("--prefix-variable", default="WINEPREFIX_WIN64")
    args = parser.parse_args()

    prefix = os.environ[args.prefix_variable]
    folder = os.path.join(prefix, "drive_c", "probe-check")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy(args.program, os.path.join(folder, "clear_colours.exe"))
    install_probe(args.probe, folder)
    log = os.path.join(folder, "probe.log")
    frames = os.path.join(folder, "frames")
    env = probe_environment(dict(os.environ, WINEPREFIX=prefix), log, frames, interval_ms=0)
    with open(os.path.join(folder, "output.txt"), "wb") as output:
        code = subprocess.run([args.wine, "clear_colours.exe"], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                              stdout=output, stderr=subprocess.STDOUT, timeout=600).returncode
    with open(os.path.join(folder, "output.txt"), errors="replace") as f:
        printed = [line for line in f.read().splitlines() if "presented" in line or "failed" in line]
    records, notes = read_log(log)
    print("program: exit %d %s" % (code, printed))
    print("probe notes: %s" % notes)
    for record in records:
        print("  %r saved=%s" % (record, record.saved))

    problem = None
    if code != 0 or "presented 3" not in printed:
        problem = "the program did not present its three frames"
    problem = problem or check_records(records) or check_saved_frame(records, frames)
    if problem:
        print("FAIL: " + problem)
        return 1
    print("PASS: the probe gave back every frame's size and colours")
    return 0


if __name__ == "__main__":
    sys.exit(main())

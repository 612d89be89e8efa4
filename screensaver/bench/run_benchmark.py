#!/usr/bin/env python3
"""Plays a 60 s 1280 x 720 movie at 25 pictures a second through the screen
saver's window procedure for two loops and prints what was presented, the
peak memory and the CPU time per frame. Run inside the Wine harness:
    run_benchmark.py --benchmark screensaver_benchmark.exe --movie MOVIE [--seconds 120]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests_e2e"))
from saver_e2e import Saver  # noqa: E402


def make_movie(path):
    if os.path.exists(path):
        return
    tmp = path + ".tmp.ogv"
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc2=s=1280x720:r=25:d=60", "-c:v", "libtheora", "-q:v", "6", "-g", "50", tmp],
                   check=True)
    os.replace(tmp, path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--benchmark", required=True)
    parser.add_argument("--movie", required=True, help="made here when missing")
    parser.add_argument("--seconds", default="120")
    parser.add_argument("--wine", default="/usr/lib/wine/wine64")
    parser.add_argument("--prefix-variable", default="WINEPREFIX_WIN64")
    args = parser.parse_args()
    args.scr = os.path.abspath(args.benchmark)
    args.artifacts = ""

    make_movie(args.movie)
    saver = Saver(args, "benchmark")
    shutil.copy(args.movie, os.path.join(saver.folder, "movie.ogv"))
    saver.configure(extra_line="current_scr = movie.ogv")
    usage = os.path.join(saver.game, "time.txt")
    saver.start(args.seconds, "25", wrapper=("/usr/bin/time", "-v", "-o", usage))
    code = saver.wait_exit(float(args.seconds) + 300)
    saver.kill()
    saver.output.close()
    with open(os.path.join(saver.game, "wine-output.txt"), errors="replace") as f:
        report = [line for line in f.read().splitlines() if not line.startswith(("0", "wine:", "qemu"))]
    print("\n".join(report))
    if os.path.exists(usage):
        with open(usage) as f:
            match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", f.read())
        if match:
            rss = int(match.group(1)) / 1024.0
            print("peak resident     %.1f MB for the whole Wine process (limit 150 MB: ratio %.2f)" % (rss, rss / 150))
    return 0 if code == 0 else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Plays a 60 s 1280 x 720 movie at 25 pictures a second through the screen
saver's window procedure for two loops and prints what was presented, the
program's own work per picture (whole timer ticks and frames, less Windows'
and Direct3D's calls, in the window thread's CPU time; in the first pass and
in the later ones, which the saver repeats for its life) beside libtheora
alone, and the program's own share of the memory. Run inside the Wine
harness:
    run_benchmark.py --benchmark screensaver_benchmark.exe --bare bare_d3d8_loop.exe --movie MOVIE [--seconds 120]

It runs the saver twice, as long each time, and prints the own work of both:
- the renderer off the decoder's core, as a graphics card would have it and
  as users run it here: Wine's Direct3D command-stream thread on and Mesa's
  rasteriser on its worker threads (LP_NUM_THREADS as set, else 4), so
  that Direct3D's calls return at once; the playback figures come from this
  run;
- the renderer on the decoder's core: the command-stream thread off and the
  rasteriser on the calling thread (LP_NUM_THREADS=0), so that the platform's
  work happens inside the Direct3D calls and empties the decoder's caches.
  The memory share comes from this run, where the command-stream ring's pages
  do not count for whichever program drew more (see testing/soak/soak.py).
The memory share is the saver's private commit at the end, less that of the
bare Direct3D 8 program drawing one textured quad of the movie's size over
the same screen at the same present rate.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests_e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "testing", "soak"))
from saver_e2e import Saver  # noqa: E402
from soak import command_stream  # noqa: E402

MOVIE_SIZE = "1280x720"
# The report's lines of the own work, printed for both runs.
OWN_WORK_LINES = ("own work", "libtheora alone", "CPU clock", "Windows' calls", "  of which", "  decoder", "  left out")
# Mesa's rasteriser threads off the decoder's core: what is set, else 4.
RASTERISER_THREADS = os.environ.get("LP_NUM_THREADS", "4")


def make_movie(path):
    if os.path.exists(path):
        return
    tmp = path + ".tmp.ogv"
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc2=s=%s:r=25:d=60" % MOVIE_SIZE, "-c:v", "libtheora", "-q:v", "6", "-g", "50", tmp],
                   check=True)
    os.replace(tmp, path)


def play(args, seconds):
    """The benchmark's report, or None when it failed."""
    saver = Saver(args, "benchmark")
    shutil.copy(args.movie, os.path.join(saver.folder, "movie.ogv"))
    saver.configure(extra_line="current_scr = movie.ogv")
    command_stream(args, saver.environment())
    saver.start(str(seconds), "25", "movie.ogv")
    code = saver.wait_exit(float(seconds) + 300)
    saver.kill()
    saver.output.close()
    with open(os.path.join(saver.game, "wine-output.txt"), errors="replace") as f:
        report = [line for line in f.read().splitlines() if not line.startswith(("0", "wine:", "qemu"))]
    if code != 0:
        print("\n".join(report))
        return None
    return report


def commit_mb(text, pattern):
    match = re.search(pattern, text)
    return float(match.group(1)) if match else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--benchmark", required=True)
    parser.add_argument("--bare", required=True, help="bare_d3d8_loop.exe")
    parser.add_argument("--movie", required=True, help="made here when missing")
    parser.add_argument("--seconds", default="120")
    parser.add_argument("--wine", default="/usr/lib/wine/wine64")
    parser.add_argument("--prefix-variable", default="WINEPREFIX_WIN64")
    args = parser.parse_args()
    args.scr = os.path.abspath(args.benchmark)
    args.artifacts = ""
    make_movie(args.movie)

    if int(RASTERISER_THREADS) < 2:
        print("LP_NUM_THREADS=%s: the off-core run needs 2 or more" % RASTERISER_THREADS)
        return 1
    print("renderer off the decoder's core: playback and own work, Wine's command-stream thread on and Mesa's "
          "rasteriser on %s threads (LP_NUM_THREADS), %s s:" % (RASTERISER_THREADS, args.seconds))
    args.command_stream = "on"
    os.environ["LP_NUM_THREADS"] = RASTERISER_THREADS
    report = play(args, args.seconds)
    if report is None:
        return 1
    print("\n".join("  " + line for line in report))

    print("renderer on the decoder's core: own work and memory, Wine's command-stream thread off and Mesa's "
          "rasteriser on the calling thread (LP_NUM_THREADS=0), %s s:" % args.seconds)
    args.command_stream = "off"
    os.environ["LP_NUM_THREADS"] = "0"
    report = play(args, args.seconds)
    if report is None:
        return 1
    print("\n".join("  " + line for line in report if line.startswith(("frames presented",) + OWN_WORK_LINES)))
    text = "\n".join(report)
    saver = commit_mb(text, r"memory +([0-9.]+) MB private commit")
    rate = commit_mb(text, r"frames presented +\d+, ([0-9.]+) per second")
    folder = os.path.join(os.environ[args.prefix_variable], "drive_c", "benchmark-bare")
    os.makedirs(folder, exist_ok=True)
    result = subprocess.run([args.wine, os.path.abspath(args.bare), args.seconds, "%.2f" % rate, "--quad",
                             MOVIE_SIZE], cwd=folder, env=dict(os.environ, WINEPREFIX=os.environ[args.prefix_variable]),
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            timeout=float(args.seconds) + 300)
    bare_output = result.stdout.decode(errors="replace").strip()
    bare = commit_mb(bare_output, r"private commit ([0-9.]+) MB")
    if result.returncode != 0 or bare is None or saver is None:
        print("the memory runs failed: saver %s; bare program: %s" % (saver, bare_output))
        return 1
    print("  screen saver      %.1f MB private commit at the end" % saver)
    print("  bare program      %.1f MB, drawing a %s quad (%s)" % (bare, MOVIE_SIZE, bare_output))
    print("  own memory        %.1f MB (goal < 64 MB)" % (saver - bare))
    return 0


if __name__ == "__main__":
    sys.exit(main())

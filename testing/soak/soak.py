#!/usr/bin/env python3
"""Long runs of the deliverables under Wine that show they keep no memory
or handles per frame, video, image or pack. Each prints its figures after
the warm-up and at the end, and the growth; with --check it fails when the
growth crosses its bound.

    soak.py saver --scr SCR --probe D3D8 --bare BARE [--seconds 600] [--warm-up 60] [--check]
        The screen saver (/s) plays a 2-second movie, looping, for the given
        time, with the frame probe noting its private commit and handle count
        every few seconds; then the bare Direct3D 8 program
        (bare_d3d8_loop.cpp) presents at the saver's rate for as long. The
        saver may grow by no more than the bare program plus a margin, and
        its handles not at all.
    soak.py cinefeed --host HOST --dll DLL [--rounds 1000] [--warm-up 30] [--check]
        cinefeed_soak.cpp drives the plug-in through rounds of videos,
        images and packs for the warm-up (and at least 200 rounds), then for the given number of
        rounds; the plug-in may grow by less than 1 MB over those, and its
        handles not at all.
    soak.py checker
        The verdicts on made-up series: each must turn down the growth it
        names (no Wine needed).

Run inside the Wine harness (DISPLAY and the prefix variable set). Wine's
Direct3D runs its command stream on a thread of its own unless told
otherwise, through a ring of 8 MB whose pages are touched for the first time
as commands pass, so a process's private commit climbs for the first minutes
of drawing (faster the more it draws) and then stays: these runs switch that
thread off in their prefix (--command-stream on keeps it) so that what
remains is the program's own.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "screensaver", "tests_e2e"))
sys.path.insert(0, os.path.join(HERE, "..", "frame_probe"))
from frame_probe_log import install_probe, probe_environment, read_log, windows_path  # noqa: E402
from saver_e2e import Failure, Saver, check  # noqa: E402
from soak_figures import MB, Sample, Span, plugin_problem, saver_problem, table  # noqa: E402

COUNTERS_MS = 5000
# Over the measured span the saver may grow by this much more than the bare
# program: the platform's software renderer keeps a buffer of about 1 MB for
# a while now and then (the median of three readings drops it when it
# passes, not when it stays).
SAVER_MARGIN = 1 * MB
PLUGIN_BOUND = 1 * MB
MOVIE_SIZE = (640, 360)


def counters_from_notes(notes):
    """Samples from the probe's "counters" notes, seconds from the first present."""
    samples = []
    for note in notes:
        match = re.match(r"counters t=(\d+) presents=(\d+) commit=(\d+) handles=(-?\d+)$", note)
        if match:
            t, presents, commit, handles = (int(v) for v in match.groups())
            samples.append(Sample(t / 1000.0, presents, commit, handles))
    return samples


def command_stream(args, env):
    """Sets Wine's Direct3D command-stream thread on or off in the prefix."""
    value = "1" if args.command_stream == "on" else "0"
    subprocess.run([args.wine, "reg", "add", r"HKCU\Software\Wine\Direct3D", "/v", "csmt", "/t", "REG_DWORD",
                    "/d", value, "/f"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)


def make_short_movie(path):
    """A 2-second moving picture at 25 a second, made once: some 300 loops
    and rewinds in 10 minutes."""
    if os.path.exists(path):
        return
    tmp = path + ".tmp.ogv"
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "testsrc2=s=%dx%d:r=25:d=2" % MOVIE_SIZE, "-c:v", "libtheora", "-q:v", "6", "-g", "25", tmp],
                   check=True)
    os.replace(tmp, path)


def run_saver(args):
    saver = Saver(args, "soak")
    saver.counters_ms = COUNTERS_MS
    make_short_movie(args.movie)
    shutil.copy(args.movie, os.path.join(saver.folder, "movie.ogv"))
    saver.configure(extra_line="current_scr = movie.ogv")
    command_stream(args, saver.environment())
    saver.start("/s")
    time.sleep(args.seconds)
    still_running = saver.running()
    saver.kill()
    saver.output.close()
    check(still_running, "the screen saver ended before the run did")
    records, notes = read_log(saver.probe_log)
    pictures = {tuple(r.samples) for r in records if r.samples and r.t >= args.warm_up * 1000}
    check(len(pictures) >= 10, "the screen saver showed %d different pictures after the warm-up: "
          "the movie is not playing" % len(pictures))
    return counters_from_notes(notes)


def run_bare(args, rate):
    """The bare program at `rate` presents a second, as long as the saver ran."""
    folder = os.path.join(os.environ[args.prefix_variable], "drive_c", "soak-bare")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy(args.bare, os.path.join(folder, "bare_d3d8_loop.exe"))
    install_probe(args.probe, folder)
    log = os.path.join(folder, "probe.log")
    env = probe_environment(dict(os.environ, WINEPREFIX=os.environ[args.prefix_variable]), log,
                            counters_ms=COUNTERS_MS)
    result = subprocess.run([args.wine, "bare_d3d8_loop.exe", str(args.seconds), "%.2f" % rate], cwd=folder,
                            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            timeout=args.seconds + 300)
    output = result.stdout.decode(errors="replace").strip()
    check(result.returncode == 0, "the bare program failed (%d): %s" % (result.returncode, output))
    return counters_from_notes(read_log(log)[1]), output


def print_samples(args, rows):
    if args.samples:
        for name, span in rows:
            print("%s, every sample after the warm-up:" % name)
            print("\n".join("  %r" % sample for sample in span.samples))


def case_saver(args):
    saver = Span(run_saver(args), args.warm_up)
    check(saver.usable() and saver.rate() > 0, "the screen saver: too few counter samples after the warm-up (%d)"
          % len(saver.samples))
    bare_samples, bare_output = run_bare(args, args.bare_rate or saver.rate())
    bare = Span(bare_samples, args.warm_up)
    print("screen saver: %d s (warm-up %d s), movie %dx%d of 2 s, Wine's command-stream thread %s" % (
        args.seconds, args.warm_up, MOVIE_SIZE[0], MOVIE_SIZE[1], args.command_stream))
    print("bare program: %s" % bare_output)
    rows = [("screen saver", saver)]
    if bare.usable():
        rows.append(("bare Direct3D 8 program", bare))
    print("\n".join(table(rows, "presents")))
    print_samples(args, rows)
    if args.check:
        verdict = saver_problem(saver, bare, SAVER_MARGIN)
        check(verdict is None, verdict)


def case_cinefeed(args):
    env = dict(os.environ, WINEPREFIX=os.environ[args.prefix_variable])
    command_stream(args, env)
    folder = os.path.join(os.environ[args.prefix_variable], "drive_c", "soak-cinefeed")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    start = time.time()
    result = subprocess.run([args.wine, args.host, windows_path(args.dll), str(args.rounds), str(args.warm_up),
                             str(max(1, args.rounds // 40))], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=3600)
    output = result.stdout.decode(errors="replace")
    check(result.returncode == 0, "the plug-in's run failed (%d): %s" % (result.returncode, output.strip()))
    elapsed = time.time() - start
    samples = []
    for line in output.splitlines():
        match = re.match(r"counters round=(\d+) ms=(\d+) commit=(\d+) handles=(-?\d+)$", line)
        if match:
            done, ms, commit, handles = (int(v) for v in match.groups())
            samples.append(Sample(ms / 1000.0, done, commit, handles))
    span = Span(samples, 0)
    print("cinefeed: %d rounds after a warm-up of %d s, %.0f s in all, Wine's command-stream thread %s" % (
        args.rounds, args.warm_up, elapsed, args.command_stream))
    print([line for line in output.splitlines() if line.startswith("rounds ")][0])
    check(span.usable(), "the plug-in: too few counter samples (%d)" % len(span.samples))
    print("\n".join(table([("cinefeed.dll", span)], "rounds")))
    print_samples(args, [("cinefeed.dll", span)])
    if args.check:
        verdict = plugin_problem(span, PLUGIN_BOUND)
        check(verdict is None, verdict)


# ---------------------------------------------------------------- checker

def series(length, step, commit, handles=40, per_second=25):
    """Samples every `step` seconds (or rounds, with per_second=None: ten
    rounds a second) over `length`; commit(x) and handles(x) give the values."""
    value = handles if callable(handles) else (lambda x: handles)
    if per_second is None:
        return [Sample(x / 10.0, x, int(commit(x)), value(x)) for x in range(0, length + 1, step)]
    return [Sample(x, per_second * x, int(commit(x)), value(x)) for x in range(0, length + 1, step)]


FLAT = 100 * MB
CHECKER_CASES = [
    # (what, saver's samples, bare program's samples, whether the verdict accepts)
    ("both flat", series(90, 5, lambda t: FLAT), series(90, 5, lambda t: FLAT), True),
    ("both grow alike", series(90, 5, lambda t: FLAT + t * 40e3), series(90, 5, lambda t: FLAT + t * 40e3), True),
    ("one reading catches a passing megabyte", series(90, 5, lambda t: FLAT + (MB if t == 85 else 0)),
     series(90, 5, lambda t: FLAT), True),
    ("the saver leaks 40 KB a second", series(90, 5, lambda t: FLAT + t * 40e3), series(90, 5, lambda t: FLAT),
     False),
    ("the saver keeps 4 MB late in the run", series(90, 5, lambda t: FLAT + (4 * MB if t > 60 else 0)),
     series(90, 5, lambda t: FLAT), False),
    ("the saver gains a handle a minute", series(90, 5, lambda t: FLAT, lambda t: 40 + t // 60),
     series(90, 5, lambda t: FLAT), False),
    ("the saver's handles cannot be read", series(90, 5, lambda t: FLAT, -1), series(90, 5, lambda t: FLAT), False),
    ("the saver noted no counters", [], series(90, 5, lambda t: FLAT), False),
    ("the bare program noted no counters", series(90, 5, lambda t: FLAT), [], False),
]
PLUGIN_CASES = [
    # (what, samples by round, whether the verdict accepts)
    ("flat", series(1000, 25, lambda r: FLAT, per_second=None), True),
    ("half a megabyte kept once", series(1000, 25, lambda r: FLAT + (MB / 2 if r > 500 else 0),
                                         per_second=None), True),
    ("2 KB kept per round", series(1000, 25, lambda r: FLAT + r * 2048, per_second=None), False),
    ("a handle per hundred rounds", series(1000, 25, lambda r: FLAT, lambda r: 40 + r // 100, per_second=None),
     False),
    ("no samples", [], False),
]


def case_checker(args):
    failures = []
    for what, saver, bare, accepted in CHECKER_CASES:
        verdict = saver_problem(Span(saver, 30), Span(bare, 30), SAVER_MARGIN)
        if (verdict is None) != accepted:
            failures.append("%s: %s" % (what, verdict or "accepted"))
    for what, samples, accepted in PLUGIN_CASES:
        verdict = plugin_problem(Span(samples, 0), PLUGIN_BOUND)
        if (verdict is None) != accepted:
            failures.append("plug-in %s: %s" % (what, verdict or "accepted"))
    check(not failures, "; ".join(failures))


CASES = {"saver": case_saver, "cinefeed": case_cinefeed, "checker": case_checker}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--scr", help="the screen saver")
    parser.add_argument("--probe", help="the frame probe, d3d8.dll")
    parser.add_argument("--bare", help="bare_d3d8_loop.exe")
    parser.add_argument("--movie", default=os.path.join("/tmp", "soak-movie-%dx%d-2s.ogv" % MOVIE_SIZE),
                        help="the 2-second movie, made here when missing")
    parser.add_argument("--seconds", type=int, default=600, help="how long each program runs")
    parser.add_argument("--bare-rate", type=float,
                        help="the bare program's presents a second, instead of the saver's (with "
                             "--command-stream on, a high rate shows Wine's ring filling and then staying)")
    parser.add_argument("--host", help="cinefeed_soak.exe")
    parser.add_argument("--dll", help="cinefeed.dll")
    parser.add_argument("--rounds", type=int, default=1000, help="the plug-in's rounds after its warm-up")
    parser.add_argument("--warm-up", type=int, help="seconds of warm-up; default 60 for the saver, 30 for the plug-in")
    parser.add_argument("--command-stream", choices=("on", "off"), default="off",
                        help="Wine's Direct3D command-stream thread (see above)")
    parser.add_argument("--check", action="store_true", help="fail when the growth crosses its bound")
    parser.add_argument("--samples", action="store_true", help="print every sample after the warm-up too")
    parser.add_argument("--wine", default="/usr/lib/wine/wine64")
    parser.add_argument("--prefix-variable", default="WINEPREFIX_WIN64")
    args = parser.parse_args()
    if args.warm_up is None:
        args.warm_up = 30 if args.case == "cinefeed" else 60
    needed = {"saver": ("scr", "probe", "bare"), "cinefeed": ("host", "dll"), "checker": ()}[args.case]
    for name in needed:
        if not getattr(args, name):
            parser.error("--%s is needed for %s" % (name, args.case))
        setattr(args, name, os.path.abspath(getattr(args, name)))
    if args.case == "saver" and args.warm_up >= args.seconds:
        parser.error("the warm-up must be shorter than the run")
    try:
        CASES[args.case](args)
    except Failure as failure:
        print("FAIL %s: %s" % (args.case, failure))
        return 1
    print("PASS %s" % args.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())

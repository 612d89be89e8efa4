#!/usr/bin/env python3
"""End-to-end runs of the screen saver under Wine.

Each case lays out a fake installation in the Wine prefix (the .scr, its
settings file, the game configuration one folder up and the extra
configuration in the user's roaming application-data folder), runs the
saver and judges it by what it presents (read through the frame probe, a
stand-in d3d8.dll beside it: Wine keeps Direct3D drawing in a child window
off the X display), its window tree, its log and its exit.
Run inside the test harness (DISPLAY and WINEPREFIX_WIN64 set):
    saver_e2e.py --scr SCR --driver DRIVER --probe D3D8 CASE [CASE ...]
"""

import argparse
import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "testing", "frame_probe"))
from frame_probe_log import GRID, Bitmap, Record, install_probe, near, probe_environment, read_log  # noqa: E402
sys.path.insert(0, os.path.join(HERE, "..", "..", "testing", "frame_probe", "tests"))
import qemu_limit  # noqa: E402

COLOURS = {
    "red": (255, 0, 0),
    "green": (0, 255, 0),
    "blue": (0, 0, 255),
    "yellow": (255, 255, 0),
}
SEQUENCE = ["red", "green", "blue", "yellow"]
BLACK, WHITE = (0, 0, 0), (255, 255, 255)
DATA_FOLDER = ("Larkspire", "Driftmoor_LanternTide_GE")
PREVIEW_BOX = (152, 112)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Saver:
    """One installation of the screen saver in the prefix and its runs. With
    args.probe set, the frame probe sits beside it and logs its presents."""

    frame_interval_ms = None
    max_frames = None
    counters_ms = None
    # Whether the probe makes every CreateDevice fail.
    refuse_device = False
    # Every installation made since the list was last emptied: where a
    # failed case's output is looked for.
    made = []

    def __init__(self, args, name, program=None):
        Saver.made.append(self)
        self.args = args
        self.prefix = os.environ[args.prefix_variable]
        self.display = os.environ["DISPLAY"]
        self.game = os.path.join(self.prefix, "drive_c", "e2e", name)
        self.folder = os.path.join(self.game, "saver")
        shutil.rmtree(self.game, ignore_errors=True)
        os.makedirs(self.folder)
        shutil.copy(program or args.scr, os.path.join(self.folder, "screensaver.scr"))
        roaming = glob.glob(os.path.join(self.prefix, "drive_c", "users", "*", "AppData", "Roaming"))
        check(roaming, "no roaming application-data folder in the prefix")
        self.roaming = roaming[0]
        self.data = os.path.join(self.roaming, *DATA_FOLDER)
        shutil.rmtree(os.path.join(self.roaming, DATA_FOLDER[0]), ignore_errors=True)
        self.process = None
        self.output = None
        self.probe = getattr(args, "probe", None)
        self.probe_log = os.path.join(self.game, "probe.log")
        self.frames = None
        if self.probe:
            install_probe(self.probe, self.folder)

    def write(self, path, text):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", newline="") as f:
            f.write(text)

    def configure(self, settings="[SYSTEM]\r\nWindowed=0\r\nLanguage=EN\r\n", extra_line=None, game_config=True):
        """extra_line: the line of the extra configuration (None: no file)."""
        self.write(os.path.join(self.folder, "app_scr.ini"), settings)
        if game_config:
            self.write(os.path.join(self.game, "app.config"), "extraConfig = \\E2E\\player.cfg\r\n")
        if extra_line is not None:
            self.write(os.path.join(self.roaming, "E2E", "player.cfg"), extra_line + "\r\n")

    def environment(self):
        env = dict(os.environ, WINEPREFIX=self.prefix)
        if self.probe:
            env = probe_environment(env, self.probe_log, self.frames, self.frame_interval_ms, self.max_frames,
                                    self.counters_ms, self.refuse_device)
        return env

    def record_frames(self, folder, interval_ms, max_frames):
        """Has the probe save whole frames into `folder` in later runs."""
        shutil.rmtree(folder, ignore_errors=True)
        self.frames, self.frame_interval_ms, self.max_frames = folder, interval_ms, max_frames

    def fresh_probe_log(self):
        if os.path.exists(self.probe_log):
            os.remove(self.probe_log)

    def start(self, *switches, wrapper=()):
        log = os.path.join(self.game, "wine-output.txt")
        self.output = open(log, "wb")
        self.fresh_probe_log()
        self.process = subprocess.Popen([*wrapper, self.args.wine, "screensaver.scr", *switches], cwd=self.folder,
                                        env=self.environment(),
                                        stdin=subprocess.DEVNULL, stdout=self.output, stderr=subprocess.STDOUT)

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, seconds):
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def driver(self, *arguments):
        with open(os.path.join(self.game, "driver-errors.txt"), "ab") as errors:
            result = subprocess.run([self.args.wine, self.args.driver, *arguments], cwd=self.folder,
                                    env=self.environment(),
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=errors,
                                    timeout=120 * patience(self.args))
            if result.returncode < 0:
                errors.write(b"%s %s: killed by signal %d\n" % (os.path.basename(self.args.driver).encode(),
                                                                  arguments[0].encode(), -result.returncode))
        return result.stdout.decode(errors="replace")

    def log_lines(self):
        path = os.path.join(self.data, "scrsaver.log")
        if not os.path.exists(path):
            return None
        with open(path, errors="replace") as f:
            return f.read().splitlines()

    def records(self):
        return read_log(self.probe_log)[0]

    def probe_notes(self):
        return read_log(self.probe_log)[1]


def patience(args):
    """How many times longer than on x86_64 to wait (32-bit Wine runs through qemu)."""
    return getattr(args, "patience", 1)


def wait_for(predicate, seconds, step=0.25):
    end = time.time() + seconds
    while time.time() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return None


def wait_for_presents(saver, count, seconds, alive):
    """The probe's records once it has seen `count` presents, or what it has
    when `alive()` turns false or time runs out."""
    wait_for(lambda: len(saver.records()) >= count or not alive(), seconds)
    return saver.records()


# ---------------------------------------------------------------- judging frames

def uniform(record, colour, tolerance=48):
    return record.samples is not None and all(near(s, colour, tolerance) for s in record.samples)


def movie_frame(record):
    """(colour, band column) of a frame of the colour movie: one movie colour
    edge to edge but for the black band, which covers exactly one column of
    the probe's samples; or None."""
    if record.samples is None:
        return None
    band = [i for i in range(GRID) if all(near(record.sample(i, j), BLACK) for j in range(GRID))]
    if len(band) != 1:
        return None
    for name, rgb in COLOURS.items():
        if all(near(record.sample(i, j), rgb) for i in range(GRID) if i != band[0] for j in range(GRID)):
            return name, band[0]
    return None


def movie_colour(record):
    shown = movie_frame(record)
    return shown[0] if shown else None


def describe(record):
    if record.samples is None:
        return "%r unreadable" % record
    return "%r samples %s" % (record, " ".join("%02x%02x%02x" % s for s in record.samples))


def shown_colours(records):
    """The movie colours in order of appearance, each run of one colour once."""
    shown = []
    for record in records:
        name = movie_colour(record)
        if name and (not shown or shown[-1] != name):
            shown.append(name)
    return shown


# How far a colour's run may stray from the colour's length.
RUN_LENGTH_TOLERANCE = 1 / 3


def back_buffer_problem(records, size):
    """What is wrong with the back buffers of a run, or None: each is `size`,
    the window's client area, so that all of the picture is seen."""
    for record in records:
        if (record.width, record.height) != size:
            return "back buffer %dx%d, expected %dx%d (%r)" % (record.width, record.height, size[0], size[1],
                                                                 record)
    return None


def judge_movie_run(records, size, colour_ms=1000):
    """What is wrong with a full run's frames, or None: every back buffer is
    `size`; after a lead-in of black (the device's first clear, and the
    movie's texture before its first picture: never white) every frame shows the
    movie, one colour edge to edge but for its band; the colours come in the
    movie's order, all four of them, and the movie wraps from its end back
    to red. Each colour lasts `colour_ms`: every run of a colour but the
    first and the last lasts that long, within a third (the run's ends are
    known to lie between a frame of it and the neighbouring frame of another
    colour). A colour may be missed only where no frame was presented for
    that long, or at the first change: the clock's first tick counts from
    the window's creation, which takes a while before the first frame. The
    band moves between key frames: a run that shows it in one place only is
    a player that shows key frames only."""
    if not records:
        return "the probe saw no presents"
    problem = back_buffer_problem(records, size)
    if problem:
        return problem
    for record in records:
        if record.samples is None:
            return "the back buffer could not be read (%r)" % record
    first = next((i for i, r in enumerate(records) if movie_frame(r)), None)
    if first is None:
        return "no frame showed the movie (first: %s)" % describe(records[0])
    for record in records[:first]:
        if not uniform(record, BLACK, 8):
            return "before the movie: %s" % describe(record)
    for record in records[first:]:
        if not movie_frame(record):
            return "a frame not filled edge to edge with one movie colour and its band: %s" % describe(record)
    runs = []  # [colour, time of its first frame, time of its last frame]
    for record in records[first:]:
        name = movie_colour(record)
        if runs and runs[-1][0] == name:
            runs[-1][2] = record.t
        else:
            runs.append([name, record.t, record.t])
    for n, (a, b) in enumerate(zip(runs, runs[1:])):
        steps = (SEQUENCE.index(b[0]) - SEQUENCE.index(a[0])) % len(SEQUENCE)
        gap = b[1] - a[2]
        if steps > 1 and n > 0 and gap < (steps - 1) * colour_ms - 300:
            return "%s followed %s after %d ms: colours out of the movie's order: %s" % (
                b[0], a[0], gap, " ".join(r[0] for r in runs))
    for before, run, after in zip(runs, runs[1:], runs[2:]):
        shortest, longest = run[2] - run[1], after[1] - before[2]
        if longest < colour_ms * (1 - RUN_LENGTH_TOLERANCE) or shortest > colour_ms * (1 + RUN_LENGTH_TOLERANCE):
            return "%s from %d to %d ms lasted %d to %d ms, not about %d: the movie's clock is wrong" % (
                run[0], run[1], run[2], shortest, longest, colour_ms)
    shown = [r[0] for r in runs]
    if set(shown) != set(SEQUENCE):
        return "not every colour of the movie was shown: %s" % " ".join(shown)
    if not any(a == "yellow" and b == "red" for a, b in zip(shown, shown[1:])):
        return "the movie did not wrap back to red: %s" % " ".join(shown)
    places = sorted({movie_frame(r)[1] for r in records[first:]})
    if len(places) < 2:
        return "the band was seen only in column %s: the pictures between key frames were not shown" % places
    return None


# The Direct3D 8 SDK version the saver creates its Direct3D object with.
SDK_VERSION = 120


def judge_sdk_version(notes):
    """What is wrong with the SDK versions the probe noted, or None: the
    Direct3D object was created, always with SDK_VERSION."""
    versions = [note.split("sdk=", 1)[1] for note in notes if note.startswith("Direct3DCreate8 sdk=")]
    if not versions:
        return "the probe noted no Direct3DCreate8 call"
    if any(v != str(SDK_VERSION) for v in versions):
        return "Direct3DCreate8 was asked for SDK versions %s, expected %d" % (" ".join(versions), SDK_VERSION)
    return None


def judge_black_run(records, size, least=5):
    """What is wrong with the frames of a run that has nothing to show, or
    None: at least `least` presents, each back buffer `size` and black."""
    if len(records) < least:
        return "the probe saw %d presents, expected at least %d" % (len(records), least)
    problem = back_buffer_problem(records, size)
    if problem:
        return problem
    for record in records:
        if not uniform(record, BLACK, 8):
            return "a frame that is not black: %s" % describe(record)
    return None


# ---------------------------------------------------------------- movies

# The colour movie's band: black, a sixth of the picture wide, centred on one
# of the probe's three inner sample columns at a time (at the picture's edges
# the stretched texture blends with the opposite edge); it moves on every
# fifth picture and is in the first column on every key frame (one a second).
MOVIE_RATE = 25
BAND_STEP = 5
KEY_FRAME_INTERVAL = MOVIE_RATE
BAND_COLUMNS = (1, 2, 3, 2, 1)


def make_colour_movie(path, seconds_each=1):
    """Red, green, blue and yellow, `seconds_each` each, with the moving band,
    320 x 240 at 25 pictures a second, Theora only."""
    inputs = []
    for name in SEQUENCE:
        inputs += ["-f", "lavfi", "-i",
                   "color=c=%s:s=320x240:r=%d:d=%d" % ("0x%02X%02X%02X" % COLOURS[name], MOVIE_RATE, seconds_each)]
    band = ",".join("drawbox=x=%d:y=0:w=52:h=240:color=black:t=fill:enable='eq(floor(mod(n\\,%d)/%d)\\,%d)'" %
                    (column * 319 // 4 - 26, KEY_FRAME_INTERVAL, BAND_STEP, step)
                    for step, column in enumerate(BAND_COLUMNS))
    # The noise keeps repeated pictures from being stored as empty packets.
    concat = ("".join("[%d:v]" % i for i in range(len(SEQUENCE))) +
              "concat=n=%d:v=1:a=0,%s,noise=alls=6:allf=t[v]" % (len(SEQUENCE), band))
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", *inputs, "-filter_complex", concat,
                    "-map", "[v]", "-c:v", "libtheora", "-q:v", "8", "-g", str(KEY_FRAME_INTERVAL), path],
                   check=True)


# The placement movie: 320 x 240, a white border of 40 pixels all round and
# four coloured quarters inside, meeting at the picture's centre.
PLACEMENT_SIZE = (320, 240)
PLACEMENT_BORDER = 40
QUARTERS = {(0, 0): "red", (1, 0): "green", (0, 1): "blue", (1, 1): "yellow"}


def make_placement_movie(path):
    w, h = PLACEMENT_SIZE
    b = PLACEMENT_BORDER
    boxes = ",".join("drawbox=x=%d:y=%d:w=%d:h=%d:color=0x%02X%02X%02X:t=fill" %
                     ((b, w // 2)[i], (b, h // 2)[j], w // 2 - b, h // 2 - b, *COLOURS[name])
                     for (i, j), name in QUARTERS.items())
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "color=c=white:s=%dx%d:r=25:d=2,%s,noise=alls=4:allf=t" % (w, h, boxes),
                    "-c:v", "libtheora", "-q:v", "8", "-g", "25", path], check=True)


def placement_layout_problem(record):
    """The placement movie's layout on the probe's grid, or what differs:
    white at the corners and edge middles, each quarter's colour at the
    quarter points."""
    expected = {(1, 1): COLOURS["red"], (3, 1): COLOURS["green"], (1, 3): COLOURS["blue"],
                (3, 3): COLOURS["yellow"]}
    for point in [(0, 0), (4, 0), (0, 4), (4, 4), (2, 0), (0, 2), (4, 2), (2, 4)]:
        expected[point] = WHITE
    if record.samples is None:
        return "%r unreadable" % record
    for (i, j), colour in expected.items():
        if not near(record.sample(i, j), colour):
            return "%r: %s at %s, expected %s" % (record, record.sample(i, j), record.point(i, j), colour)
    return None


def placement_problem(picture):
    """Where the placement movie's picture lies in a saved frame: it must be
    centred and stretched to fill the frame on both axes, so its border and
    the quarters' meeting lines sit at the same fractions of the frame as in
    the movie (within 2.5 pixels: filtering and 4:2:0 colour blur edges)."""
    w, h = picture.width, picture.height
    mw, mh = PLACEMENT_SIZE

    def first_change(points):
        start = picture.pixel(*points[0])
        for n, p in enumerate(points):
            if not near(picture.pixel(*p), start, 60):
                return n
        return len(points)

    row = [(x, int(h * 0.3)) for x in range(w)]
    column = [(int(w * 0.3), y) for y in range(h)]
    left = first_change(row)
    top = first_change(column)
    right = first_change(row[::-1])
    bottom = first_change(column[::-1])
    split_x = left + first_change(row[left + 1:]) + 1
    split_y = top + first_change(column[top + 1:]) + 1
    measured = {
        "left border": (left, w * PLACEMENT_BORDER / mw),
        "right border": (right, w * PLACEMENT_BORDER / mw),
        "top border": (top, h * PLACEMENT_BORDER / mh),
        "bottom border": (bottom, h * PLACEMENT_BORDER / mh),
        "vertical middle line": (split_x, w / 2),
        "horizontal middle line": (split_y, h / 2),
    }
    for name, (found, expected) in measured.items():
        if abs(found - expected) > 2.5:
            return "%s at %d in a %dx%d frame, expected %.1f" % (name, found, w, h, expected)
    return None


# ---------------------------------------------------------------- the saver's windows

def close_with_key(saver):
    out = saver.driver("key")
    check("key sent" in out, "the driver found no saver window: " + out.strip())
    code = saver.wait_exit(30 * patience(saver.args))
    check(code is not None, "the saver did not exit after a key press")
    check(code == 0, "the saver exited with code %s" % code)


def wait_for_window(saver, seconds=60, application=True):
    """The driver's description once the saver's window is visible with (or,
    with application false, whether or not it has) its application window
    inside, or None."""
    def described():
        if not saver.running():
            return "ended"
        out = saver.driver("info")
        # Visible once window creation, which starts the application, is over.
        inside = not application or "application window: QTM__WNDCLASS" in out
        return out if "visible=1" in out and inside else None
    found = wait_for(described, seconds * patience(saver.args), step=1.0)
    return None if found == "ended" else found


def check_saver_window(info):
    """The saver's window covers the virtual screen as a top-most pop-up;
    returns the screen's size."""
    screen = re.search(r"screen: (-?\d+),(-?\d+) (\d+)x(\d+)", info)
    check(screen, "the driver did not report the screen: " + info)
    x, y, w, h = (int(v) for v in screen.groups())
    check("saver window: %d,%d %dx%d popup=1 topmost=1 visible=1" % (x, y, w, h) in info,
          "the saver's window does not cover the virtual screen as a top-most pop-up")
    return w, h


def check_full_screen_window(info):
    """As check_saver_window, and the application window is its child."""
    size = check_saver_window(info)
    check("application window: QTM__WNDCLASS child=1" in info,
          "the application window is not a child of the saver's window")
    return size


# ---------------------------------------------------------------- cases

def case_full_run(args):
    saver = Saver(args, "full")
    make_colour_movie(os.path.join(saver.folder, "movie.ogv"), args.colour_seconds)
    saver.configure(extra_line="current_scr = movie.ogv")
    if args.artifacts:
        saver.record_frames(os.path.join(args.artifacts, "full-run"), 1000 * args.colour_seconds, 8)
    saver.start("/s")
    try:
        info = wait_for_window(saver)
        check(info, "the saver's window with the application window inside never appeared")
        print(info.strip())
        size = check_full_screen_window(info)
        # Until the movie has wrapped, and some time to judge it by.
        budget = (30 + 8 * args.colour_seconds) * patience(args)
        colour_ms = 1000 * args.colour_seconds
        wait_for(lambda: judge_movie_run(saver.records(), size, colour_ms) is None or not saver.running(), budget,
                 step=0.5)
        records = saver.records()
        check(saver.running(), "the saver ended by itself")
        print("%d presents, back buffer %dx%d, colours: %s" % (len(records), size[0], size[1],
                                                                " ".join(shown_colours(records))))
        problem = judge_movie_run(records, size, colour_ms)
        check(problem is None, problem)
        problem = judge_sdk_version(saver.probe_notes())
        check(problem is None, problem)
        close_with_key(saver)
    finally:
        saver.kill()

    lines = saver.log_lines()
    check(lines is not None, "no scrsaver.log in the data folder")
    check(lines and lines[0].endswith("[Log started]"), "the log does not begin with [Log started]: %s" % lines[:1])
    settings = os.path.join(saver.data, "app_scr.ini")
    check(os.path.exists(settings), "the settings were not copied into the data folder")

    # The copy is kept: a second run leaves the user's edit in place.
    with open(settings, "a") as f:
        f.write("Edited=1\r\n")
    saver.start("/s")
    try:
        check(wait_for_window(saver), "the second run made no window")
        close_with_key(saver)
    finally:
        saver.kill()
    with open(settings) as f:
        check("Edited=1" in f.read(), "the second run replaced the user's settings copy")


def case_input_closes(args):
    saver = Saver(args, "input")
    make_colour_movie(os.path.join(saver.folder, "movie.ogv"))
    saver.configure(extra_line="current_scr = movie.ogv")
    # The pointer is wherever an earlier program left it (the saver takes its
    # first position as the reference): put it somewhere known when the
    # display lets us, and move "nowhere" to wherever it really is.
    print(saver.driver("cursor", "640", "512").strip())
    saver.start("/s")
    try:
        check(wait_for_window(saver), "the saver's window never appeared")
        check(len(wait_for_presents(saver, 3, 60 * patience(args), saver.running)) >= 3, "the saver draws nothing")
        # A move to where the pointer already is: no user activity.
        out = saver.driver("mouse", "here")
        check("mouse sent to" in out, "the driver found no saver window: " + out.strip())
        print(out.strip())
        # Frames are drawn when no posted message waits, so frames after the
        # move mean the move has been handled (and any close it caused too).
        seen = len(saver.records())
        wait_for_presents(saver, seen + 5, 60 * patience(args), saver.running)
        check(saver.running(), "the saver closed on a mouse move that went nowhere")
        saver.driver("mouse", "100", "100")
        code = saver.wait_exit(30 * patience(args))
        check(code is not None, "the saver did not exit after the mouse moved")
        check(code == 0, "exit code %s after the mouse moved" % code)
    finally:
        saver.kill()


def case_no_device(args):
    """Direct3D makes no device (the probe refuses it, as a machine without a
    3D driver does): the saver stays up, black, presenting nothing, says why
    in its log in one error line, and closes on a key with exit code 0."""
    saver = Saver(args, "no-device")
    make_colour_movie(os.path.join(saver.folder, "movie.ogv"))
    saver.configure(extra_line="current_scr = movie.ogv")
    saver.refuse_device = True
    saver.start("/s")
    try:
        info = wait_for_window(saver, application=False)
        check(info, "the saver ended by itself before its window showed")
        check_saver_window(info)
        # A failed start must not end the saver a little later either.
        time.sleep(5)
        check(saver.running(), "the saver ended by itself after its failed start")
        notes = saver.probe_notes()
        check("device refused" in notes, "the saver never asked for a device: %s" % notes)
        records = saver.records()
        check(not records, "%d presents without a device (%r)" % (len(records), records[:1]))
        close_with_key(saver)
    finally:
        saver.kill()
    lines = saver.log_lines()
    check(lines is not None, "no scrsaver.log in the data folder")
    errors = [line for line in lines if " ERROR: " in line]
    check(len(errors) == 1 and "Can't create D3D device" in errors[0],
          "the log does not name the failure in one error line: %s" % lines)
    print("no device: black and running, nothing presented, closed on a key; log: %s" % errors[0])


FAILURES = {
    # name: (configure arguments, extra file to make, text the log must hold)
    "no-config": (dict(game_config=False), None, "file not found"),
    "empty-current-scr": (dict(extra_line="current_scr = "), None, None),
    "missing-movie": (dict(extra_line="current_scr = missing.ogv"), None, "missing.ogv"),
    "no-theora": (dict(extra_line="current_scr = audio.ogg"), "audio.ogg",
                  "Theora stream not found in file: audio.ogg"),
}


def make_audio_only(path):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "sine=frequency=440:duration=2", "-c:a", "libvorbis", path], check=True)


def run_failure(args, name):
    """The saver with nothing to play: it keeps presenting black frames of
    the screen's size until a key closes it."""
    configuration, extra, expected = FAILURES[name]
    saver = Saver(args, "failure-" + name)
    if extra:
        make_audio_only(os.path.join(saver.folder, extra))
    saver.configure(**configuration)
    saver.start("/s")
    try:
        info = wait_for_window(saver)
        check(info, "%s: the saver's window never appeared" % name)
        size = check_full_screen_window(info)
        records = wait_for_presents(saver, 8, 60 * patience(args), saver.running)
        check(saver.running(), "%s: the saver ended by itself" % name)
        problem = judge_black_run(records, size)
        check(problem is None, "%s: %s" % (name, problem))
        # The full run's judge must turn this run down: it can fail.
        check(judge_movie_run(records, size) is not None, "%s: the movie check passed a black run" % name)
        close_with_key(saver)
    finally:
        saver.kill()
    lines = saver.log_lines() or []
    if expected:
        check(any(expected in line for line in lines), "%s: the log lacks %r: %s" % (name, expected, lines))
    print("%s: %d black presents of %dx%d, closed on a key, log as expected" % (name, len(records), *size))


def case_failures(args):
    for name in FAILURES:
        run_failure(args, name)


def case_preview(args):
    saver = Saver(args, "preview")
    make_placement_movie(os.path.join(saver.folder, "movie.ogv"))
    saver.configure(extra_line="current_scr = movie.ogv")
    saver.record_frames(os.path.join(args.artifacts or saver.game, "preview"), 500, 40)
    saver.fresh_probe_log()
    output_path = os.path.join(saver.game, "driver-output.txt")
    limit = int(300 * patience(args))
    with open(output_path, "wb") as output:
        box = subprocess.Popen([args.wine, args.driver, "preview", "screensaver.scr", str(limit)], cwd=saver.folder,
                               env=saver.environment(), stdin=subprocess.DEVNULL, stdout=output,
                               stderr=subprocess.STDOUT)

    def driver_output():
        with open(output_path, errors="replace") as f:
            return f.read()

    def alive():
        return box.poll() is None

    def showing():
        return [r for r in saver.records() if placement_layout_problem(r) is None]

    try:
        check(wait_for(lambda: "application window:" in driver_output() or not alive(), limit),
              "the preview never started")
        out = driver_output()
        print(out.strip())
        check("saver window: child=1 parent-is-box=1 at 0,0 size %dx%d" % PREVIEW_BOX in out,
              "the saver's window is not a child filling the box")
        check("application window: present" in out, "no application window inside the saver's window")
        size = PREVIEW_BOX

        check(wait_for(lambda: len(showing()) >= 5 or not alive(), 120 * patience(args)) and alive(),
              "the preview did not show the movie: %s" % [describe(r) for r in saver.records()[-3:]])
        records = saver.records()
        problem = back_buffer_problem(records, size)
        check(problem is None, "preview: %s" % problem)
        first = next(n for n, r in enumerate(records) if placement_layout_problem(r) is None)
        for record in records[first:]:
            problem = placement_layout_problem(record)
            check(problem is None, "a preview frame without the movie's layout: %s" % problem)

        # The console key: the console is the application's, but the
        # saver's application takes every key as a request to stop, so the
        # console never opens and its shade never covers the picture.
        seen = len(records)
        out = saver.driver("key", "192")
        check("key sent" in out, "the driver found no preview window: " + out.strip())
        records = wait_for_presents(saver, seen + 10, 60 * patience(args), alive)
        check(len(records) >= seen + 10, "the preview stopped presenting after the console key")
        for record in records[seen:]:
            problem = placement_layout_problem(record)
            check(problem is None, "after the console key: %s" % problem)

        # Frames are saved every 500 ms: on a quick machine the presents
        # above can all fall between two saves, so wait for one.
        def saved_movie_frames():
            return [r for r in saver.records()[first:] if r.saved and placement_layout_problem(r) is None]
        wait_for(lambda: saved_movie_frames() or not alive(), 60 * patience(args))
        saved = saved_movie_frames()
        check(saved, "the probe saved no frame of the movie")
        records = saver.records()
        picture = Bitmap(os.path.join(saver.frames, saved[-1].saved))
        check((picture.width, picture.height) == size, "the saved frame is %dx%d" % (picture.width, picture.height))
        problem = placement_problem(picture)
        check(problem is None, "the movie is not centred and stretched over the preview: %s" % problem)
        print("preview: %d presents of %dx%d with the movie centred and stretched (%s); console key ignored" %
              (len(records), size[0], size[1], saved[-1].saved))

        saver.driver("close-preview")
        check(wait_for(lambda: not alive(), 60 * patience(args)), "the preview box did not close")
        out = driver_output()
        check("exited after box destroyed: 1 code 0" in out, "the saver did not exit when its box was destroyed")
    finally:
        if alive():
            box.kill()
            box.wait()


def played(movie_ms=lambda t: t, end=5000, step=40, lead_in=(), gaps=(), colour_ms=1000):
    """Presents every `step` ms up to `end`, none inside the (from, to)
    `gaps`; each shows the colour movie at movie_ms(t) (a number), or a
    frame named "black", "white" or "partly blue". The first frames show
    the `lead_in` names."""
    frames, t = list(lead_in), 0
    times = [t for t in range(0, end, step) if not any(a <= t < b for a, b in gaps)]
    return [(t, frames[n] if n < len(frames) else movie_ms(t)) for n, t in enumerate(times)]


def key_frames_only(t):
    return t - t % 1000


CHECKER_CASES = [
    # (what, frames as played() gives them, size of the frames, colour length in ms, whether the judge accepts)
    ("the movie with a lead-in, all four colours and a wrap",
     played(lambda t: t - 80, lead_in=["black", "black"]), (100, 80), 1000, True),
    ("a white flash before the movie", played(lambda t: t - 80, lead_in=["black", "white"]), (100, 80), 1000,
     False),
    ("starting late in the movie", played(lambda t: t + 1500), (100, 80), 1000, True),
    ("six-second colours at three presents a second", played(end=30000, step=333, colour_ms=6000), (100, 80),
     6000, True),
    ("no presents at all", [], (100, 80), 1000, False),
    ("black throughout (the movie is missing)", played(lambda t: "black"), (100, 80), 1000, False),
    ("no wrap back to red", played(end=3900), (100, 80), 1000, False),
    ("a colour skipped", played(lambda t: t if t < 1800 else t + 1200), (100, 80), 1000, False),
    ("a colour skipped in the first change (start-up)", played(lambda t: 0 if t < 200 else t + 1800), (100, 80),
     1000, True),
    ("a colour skipped across a stall as long as it", played(gaps=[(1500, 3000)], end=7000), (100, 80), 1000, True),
    ("a colour skipped across a shorter stall", played(lambda t: t if t < 1500 else t + 1000, gaps=[(1500, 2000)]),
     (100, 80), 1000, False),
    ("going backwards", played(lambda t: t if t < 1500 else t - 1500, end=6500), (100, 80), 1000, False),
    ("black between pictures", played(lambda t: "black" if 2100 <= t < 2140 else t), (100, 80), 1000, False),
    ("a frame not filled edge to edge", played(lambda t: "partly blue" if 2100 <= t < 2140 else t), (100, 80),
     1000, False),
    ("a back buffer of the wrong size", played(), (99, 80), 1000, False),
    # A 94 x 55 screen whose back buffer was enlarged by a dialog frame (3 a
    # side) and a caption (19): the picture's right and bottom edges unseen.
    ("a back buffer enlarged past the window by a frame and a caption", played(), (94, 55), 1000, False),
    ("double speed", played(lambda t: 2 * t), (100, 80), 1000, False),
    ("half speed", played(lambda t: t / 2, end=10000), (100, 80), 1000, False),
    ("one picture a present, 60 presents a second", played(lambda t: t * 40 / 16, end=2500, step=16), (100, 80),
     1000, False),
    ("holding the last picture for two seconds", played(lambda t: min(t, 3980) if t < 6000 else t - 2000,
                                                        end=7000), (100, 80), 1000, False),
    ("key frames only", played(key_frames_only), (100, 80), 1000, False),
    ("key frames only, six-second colours", played(key_frames_only, end=30000, step=333), (100, 80), 6000, False),
]


def synthetic_records(frames, colour_ms=1000, size=(100, 80)):
    """Probe records of frames from played(): the colour movie's picture at
    each movie time, with its band."""
    records = []
    for number, (t, shown) in enumerate(frames, 1):
        if isinstance(shown, str):
            rgb = {"black": BLACK, "white": WHITE, "partly blue": COLOURS["blue"]}[shown]
            samples = [rgb] * (GRID * GRID)
            if shown == "partly blue":
                samples[-1] = BLACK
        else:
            picture = int(shown * MOVIE_RATE / 1000)
            colour = SEQUENCE[picture * 1000 // (MOVIE_RATE * colour_ms) % len(SEQUENCE)]
            band = BAND_COLUMNS[picture % KEY_FRAME_INTERVAL // BAND_STEP]
            samples = [BLACK if i == band else COLOURS[colour] for j in range(GRID) for i in range(GRID)]
        records.append(Record("t=%d present=%d size=%dx%d format=22 grid=5x5 samples=%s" % (
            t, number, size[0], size[1], ",".join("%02x%02x%02x" % s for s in samples))))
    return records


class DrawnPlacement:
    """The placement movie as a saver might draw it into a w x h frame: the
    picture scaled by (sx, sy) about the frame's centre and moved by (dx, dy),
    black around it."""

    def __init__(self, w, h, sx, sy, dx=0, dy=0):
        self.width, self.height = w, h
        self.sx, self.sy, self.dx, self.dy = sx, sy, dx, dy

    def pixel(self, x, y):
        mw, mh = PLACEMENT_SIZE
        mx = (x + 0.5 - self.width / 2 - self.dx) / self.sx + mw / 2
        my = (y + 0.5 - self.height / 2 - self.dy) / self.sy + mh / 2
        if not (0 <= mx < mw and 0 <= my < mh):
            return BLACK
        b = PLACEMENT_BORDER
        if not (b <= mx < mw - b and b <= my < mh - b):
            return WHITE
        return COLOURS[QUARTERS[(int(mx >= mw / 2), int(my >= mh / 2))]]


PLACEMENT_CASES = [
    # (what, picture as drawn into the preview's 152 x 112 back buffer, whether the judge accepts)
    ("centred and stretched to fill", DrawnPlacement(152, 112, 152 / 320, 112 / 240), True),
    ("moved 5 pixels right", DrawnPlacement(152, 112, 152 / 320, 112 / 240, dx=5), False),
    ("moved 4 pixels down", DrawnPlacement(152, 112, 152 / 320, 112 / 240, dy=4), False),
    # The box has nearly the movie's shape; a wider frame shows a kept shape.
    ("its shape kept (fitted by height into a wider frame)", DrawnPlacement(200, 112, 112 / 240, 112 / 240), False),
    ("not scaled", DrawnPlacement(152, 112, 1, 1), False),
    # Stretched over a window enlarged by a dialog frame and a caption to
    # 158 x 137, of which the box shows the top left.
    ("stretched past the box and cut by it", DrawnPlacement(152, 112, 158 / 320, 137 / 240, 3, 12.5), False),
]

BACK_BUFFER_CASES = [
    # (what, back buffer sizes presented, the window's client area, whether the judge accepts)
    ("the preview box", [(152, 112)] * 3, PREVIEW_BOX, True),
    ("the box enlarged by a dialog frame and a caption", [(158, 137)] * 3, PREVIEW_BOX, False),
    ("the box, then once enlarged", [(152, 112), (158, 137), (152, 112)], PREVIEW_BOX, False),
]


SDK_CASES = [
    # (what, probe notes, whether the judge accepts)
    ("created with 120", ["Direct3DCreate8 sdk=120", "forwarding to C:\\windows\\system32\\d3d8.dll"], True),
    ("never created", ["forwarding to C:\\windows\\system32\\d3d8.dll"], False),
    ("created with the kit's current version", ["Direct3DCreate8 sdk=220"], False),
    ("created twice, once with another version", ["Direct3DCreate8 sdk=120", "Direct3DCreate8 sdk=31"], False),
]


DEVICE_MADE = "device 640x480 windowed=1 result=0 at=10:00:01.000"
LOG_STARTED = "10:00:00.500 INFO : [Log started]"
MISSING = "10:00:01.200 ERROR: file not found missing.ogv"
SEGV = "qemu: uncaught target signal 11 (Segmentation fault) - core dumped"
QEMU_LIMIT_CASES = [
    # (what, probe notes, log lines, the reproducer's mark, whether the case counts as skipped)
    ("died at its first line after the device, the limit reproduced", [DEVICE_MADE], [LOG_STARTED, MISSING], SEGV,
     True),
    ("the same, but the reproducer finished", [DEVICE_MADE], [LOG_STARTED, MISSING], None, False),
    ("died a line later", [DEVICE_MADE], [LOG_STARTED, MISSING, "10:00:01.300 ERROR: another"], SEGV, False),
    ("died with nothing logged after the device", [DEVICE_MADE], [LOG_STARTED], SEGV, False),
    ("died before any device was made", ["device refused"], [LOG_STARTED, MISSING], SEGV, False),
]

STALL_CASES = [
    # (what, present times in ms, the stall found)
    ("presents every 40 ms", list(range(0, 4000, 40)), None),
    ("a gap of just under a second", [0, 40, 1039, 1079], None),
    ("a gap of 1.2 s", [0, 40, 1240, 1280], 1200),
    ("one present", [0], None),
]


def case_checker(args):
    """The judges of the full run and of the preview's placement on made-up
    frames: they must turn down what a broken saver would present."""
    failures = []
    for what, frames, size, colour_ms, accepted in CHECKER_CASES:
        verdict = judge_movie_run(synthetic_records(frames, colour_ms), size, colour_ms)
        print("full run, %s: %s" % (what, verdict or "accepted"))
        if (verdict is None) != accepted:
            failures.append("%s: %s" % (what, verdict or "accepted"))
    for what, notes, accepted in SDK_CASES:
        verdict = judge_sdk_version(notes)
        if (verdict is None) != accepted:
            failures.append("SDK version %s: %s" % (what, verdict or "accepted"))
    for what, picture, accepted in PLACEMENT_CASES:
        verdict = placement_problem(picture)
        if (verdict is None) != accepted:
            failures.append("placement %s: %s" % (what, verdict or "accepted"))
    for what, notes, lines, reproduced, skipped in QEMU_LIMIT_CASES:
        verdict = qemu_limit_verdict([("saver: " + SEGV, lines_after_device(notes, lines))], reproduced)
        if (verdict is not None) != skipped:
            failures.append("qemu's limit, %s: %s" % (what, verdict or "failed"))
    if qemu_limit_verdict([], SEGV) is not None:
        failures.append("qemu's limit: skipped without a crash")
    for what, times, expected in STALL_CASES:
        records = [Record("t=%d present=%d size=1x1 format=22 samples=none" % (t, n + 1)) for n, t in enumerate(times)]
        if stall(records) != expected:
            failures.append("stall, %s: %s, expected %s" % (what, stall(records), expected))
    for what, sizes, client, accepted in BACK_BUFFER_CASES:
        records = [Record("t=%d present=%d size=%dx%d format=22 samples=none" % (40 * n, n + 1, w, h))
                   for n, (w, h) in enumerate(sizes)]
        verdict = back_buffer_problem(records, client)
        if (verdict is None) != accepted:
            failures.append("back buffer %s: %s" % (what, verdict or "accepted"))
    check(not failures, "; ".join(failures))


# ---------------------------------------------------------------- the start

# The start movie: its first picture blue, every later one red, five
# pictures a second (each one lasts 200 ms, long enough to be presented
# however the timer ticks), two seconds long, so that it wraps every two
# seconds.
START_RATE = 5
START_SECONDS = 2
START_FIRST, START_LATER = "blue", "red"
START_SIZE = (160, 120)
# Wraps whose first picture must be seen before the run is judged.
START_WRAPS = 2


def make_start_movie(path):
    inputs = []
    for name, seconds in ((START_FIRST, 1 / START_RATE), (START_LATER, START_SECONDS - 1 / START_RATE)):
        inputs += ["-f", "lavfi", "-i", "color=c=0x%02X%02X%02X:s=%dx%d:r=%d:d=%g" % (
            *COLOURS[name], *START_SIZE, START_RATE, seconds)]
    # The noise keeps repeated pictures from being stored as empty packets.
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", *inputs, "-filter_complex",
                    "[0:v][1:v]concat=n=2:v=1:a=0,noise=alls=6:allf=t[v]", "-map", "[v]",
                    "-c:v", "libtheora", "-q:v", "8", "-g", str(START_RATE * START_SECONDS), path], check=True)


def start_picture(record):
    """START_FIRST or START_LATER when the present shows that picture of the
    start movie edge to edge, else None."""
    for name in (START_FIRST, START_LATER):
        if uniform(record, COLOURS[name]):
            return name
    return None


def judge_start(records, wraps=START_WRAPS):
    """What is wrong with the start of a run of the start movie, or None:
    every present before the first picture is black (nothing of a blank
    texture, white or otherwise); the first picture presented is the movie's
    first; every present after it shows the movie; and the movie's first
    picture comes back on `wraps` wraps, after the later pictures."""
    if not records:
        return "the probe saw no presents"
    first = next((n for n, r in enumerate(records) if start_picture(r)), None)
    if first is None:
        return "no present showed the movie (first: %s)" % describe(records[0])
    for record in records[:first]:
        if not uniform(record, BLACK, 8):
            return "before the movie's first picture: %s" % describe(record)
    if start_picture(records[first]) != START_FIRST:
        return "the first picture presented is a later one (%s), not the movie's first (%s): %s" % (
            start_picture(records[first]), START_FIRST, describe(records[first]))
    shown = []
    for record in records[first:]:
        name = start_picture(record)
        if not name:
            return "a present after the start that shows no picture of the movie: %s" % describe(record)
        if not shown or shown[-1] != name:
            shown.append(name)
    seen = shown[1:].count(START_FIRST)
    if seen < wraps:
        return "the movie's first picture came back on %d wraps, expected %d: %s" % (seen, wraps, " ".join(shown))
    return None


def painted(record, colour):
    """A copy of a probe record whose samples all show `colour`."""
    copy = Record("t=%d present=%d size=%dx%d format=%d grid=5x5 samples=none" % (
        record.t, record.present, record.width, record.height, record.format))
    copy.samples = [colour] * (GRID * GRID)
    return copy


def start_judge_problems(records):
    """The judge on the run's own records made into broken starts: it must
    turn each one down. What it let through, as text."""
    first = next(n for n, r in enumerate(records) if start_picture(r))
    later = next(n for n in range(first, len(records)) if start_picture(records[n]) == START_LATER)
    first_again = next(n for n in range(later, len(records)) if start_picture(records[n]) == START_FIRST)
    broken = {
        "a white texture before the first picture":
            records[:first] + [painted(records[first], WHITE)] + records[first:],
        "the first picture skipped": records[:first] + records[later:],
        "the first picture skipped on every wrap":
            records[:later] + [r if start_picture(r) != START_FIRST else painted(r, COLOURS[START_LATER])
                               for r in records[later:]],
        "a frame of neither picture after the start":
            records[:first_again] + [painted(records[first_again], BLACK)] + records[first_again:],
    }
    return ["%s" % what for what, run in broken.items() if judge_start(run) is None]


def case_start(args):
    """The saver started full screen: black until the movie's first picture,
    which is the first picture presented, and which every wrap shows again."""
    saver = Saver(args, "start")
    make_start_movie(os.path.join(saver.folder, "movie.ogv"))
    saver.configure(extra_line="current_scr = movie.ogv")
    saver.start("/s")
    try:
        check(wait_for_window(saver), "the saver's window with the application window inside never appeared")
        budget = (30 + (START_WRAPS + 1) * START_SECONDS) * patience(args)
        wait_for(lambda: judge_start(saver.records()) is None or not saver.running(), budget, step=0.5)
        records = saver.records()
        check(saver.running(), "the saver ended by itself")
        problem = judge_start(records)
        check(problem is None, problem)
        let_through = start_judge_problems(records)
        check(not let_through, "the start's judge let broken starts through: %s" % "; ".join(let_through))
        first = next(n for n, r in enumerate(records) if start_picture(r))
        back = [r.t for r, before in zip(records[first + 1:], records[first:])
                if start_picture(r) == START_FIRST and start_picture(before) == START_LATER]
        print("start: %d black presents, then the movie's first picture at %d ms (present %d); of %d presents, "
              "the first picture again from %s ms" % (first, records[first].t, records[first].present, len(records),
                                                      ", ".join(map(str, back))))
        close_with_key(saver)
    finally:
        saver.kill()


# ---------------------------------------------------------------- crash dumps

# The exit status a process ended with an access violation's code shows
# outside Wine: the code's low byte (0xC0000005).
ACCESS_VIOLATION_STATUS = 0x05
CRASH_STACK = os.path.join(HERE, "..", "..", "scripts", "crash-stack.sh")
# The engine function that ends the scene and presents it, and its file.
PRESENTING_FRAME = re.compile(r"^screensaver\.scr!(\w+::)*Gfx_EndScene\(.*\) "
                              r"/companions/screensaver/engine/graphics/scene\.cpp:[1-9]\d*$", re.M)
# Dumps of earlier crashes, oldest first, and a file of the folder's that is
# no dump: after one more crash the oldest two go and the rest stay.
EARLIER_DUMPS = ["crash-20260101-000000-%d.dmp" % n for n in (1, 2)] + \
                ["crash-2026%02d01-120000-7.dmp" % month for month in range(2, 6)]
NOT_A_DUMP = "crash-notes.dmp"
# Thread stacks, the exception and the module list (under 64-bit Wine also
# every module's unwind data, some 0.8 MB).
DUMP_SIZE_LIMIT = 2 * 1024 * 1024


class FaultingSaver(Saver):
    """A saver whose frame probe faults inside Present after `presents`."""

    def __init__(self, args, name, presents):
        super().__init__(args, name)
        self.fault_after = presents

    def environment(self):
        env = super().environment()
        if self.fault_after is not None:
            env["FRAME_PROBE_FAULT_AFTER_PRESENTS"] = str(self.fault_after)
        return env


def crash_dumps(folder):
    return sorted(os.path.basename(p) for p in glob.glob(os.path.join(folder, "crash-*.dmp")))


def case_crash_dump(args):
    saver = FaultingSaver(args, "crash", None)
    make_colour_movie(os.path.join(saver.folder, "movie.ogv"))
    saver.configure(extra_line="current_scr = movie.ogv")

    # Without a fault the saver plays and closes as always: the debugger
    # output and the exceptions Wine handles itself leave no dump.
    saver.start("/s")
    try:
        check(wait_for_window(saver), "the saver's window never appeared")
        check(len(wait_for_presents(saver, 10, 60 * patience(args), saver.running)) >= 10, "the saver draws nothing")
        close_with_key(saver)
    finally:
        saver.kill()
    check(crash_dumps(saver.data) == [], "a run without a fault left %s" % crash_dumps(saver.data))

    for name in EARLIER_DUMPS + [NOT_A_DUMP]:
        saver.write(os.path.join(saver.data, name), "an earlier dump\n")
    saver.fault_after = 5
    saver.start("/s")
    try:
        code = saver.wait_exit(60 * patience(args))
        check(code is not None, "the saver still runs after its frame probe faulted (%d presents): the fault was "
              "swallowed" % len(saver.records()))
    finally:
        saver.kill()
    notes = saver.probe_notes()
    check("fault at present 6" in notes, "the probe never faulted: %s" % notes)
    check(code == ACCESS_VIOLATION_STATUS, "the saver exited with status %s, not the access violation's %d" %
          (code, ACCESS_VIOLATION_STATUS))

    left = crash_dumps(saver.data)
    new = [name for name in left if name not in EARLIER_DUMPS + [NOT_A_DUMP]]
    check(len(new) == 1, "expected one new dump in the data folder, found %s" % new)
    dump = os.path.join(saver.data, new[0])
    kept = sorted(EARLIER_DUMPS[2:] + new + [NOT_A_DUMP])
    check(left == kept, "the folder keeps %s, expected %s" % (left, kept))
    if args.artifacts:
        shutil.copy(dump, os.path.join(args.artifacts, "crash.dmp"))
    size = os.path.getsize(dump)
    check(0 < size <= DUMP_SIZE_LIMIT, "the dump takes %d bytes" % size)

    lines = saver.log_lines() or []
    crashes = [line for line in lines if "crash:" in line]
    check(len(crashes) == 1 and " ERROR: crash: exception 0xC0000005 at 0x" in crashes[0] and
          crashes[0].endswith("\\" + new[0]), "the log names no dump %s: %s" % (new[0], crashes or lines[-3:]))
    print("%s: %d bytes; %s" % (new[0], size, crashes[0]))

    # The stack through our functions, from the shipped files' debug files.
    stack = subprocess.run(["bash", CRASH_STACK, dump, os.path.dirname(args.scr)], capture_output=True, text=True)
    print(stack.stdout + stack.stderr)
    check(stack.returncode == 0, "crash-stack.sh failed: %s" % stack.stderr.strip())
    check(stack.stdout.startswith("exception 0xC0000005 (access violation) at 0x") and "(d3d8.dll+0x" in
          stack.stdout.splitlines()[0], "crash-stack.sh does not give the exception in the probe's Present")
    check(PRESENTING_FRAME.search(stack.stdout), "the stack does not name Gfx_EndScene in scene.cpp")


CASES = {
    "full-run": case_full_run,
    "input-closes": case_input_closes,
    "failures": case_failures,
    "no-device": case_no_device,
    "preview": case_preview,
    "start": case_start,
    "checker": case_checker,
    "crash-dump": case_crash_dump,
}
# Each failure case alone too.
CASES.update({name: (lambda args, name=name: run_failure(args, name)) for name in FAILURES})


# The exit status that tells ctest a case was skipped.
SKIPPED = 77
# What qemu prints when a guest program it runs dies of a signal, what the
# driver notes when it is killed by one, and what Wine says when qemu hands
# it a fault: the known limit of 32-bit Wine
# through qemu here (a process that writes debugger output once its
# Direct3D device exists dies this way; testing/frame_probe/tests/qemu_limit.py
# reproduces it).
QEMU_SIGNATURE = re.compile(r"qemu: uncaught target signal \d+[^\r\n]*|killed by signal 11|"
                            r"Got unexpected trap -1")
# Under qemu, Wine's exception errors are written out: its signal handler
# reports a fault whose trap number is -1, which no x86 processor gives and
# qemu's signal frames do ("Got unexpected trap -1").
QEMU_WINEDEBUG = "-all,err+seh"
HOW_X86_RUNS = os.path.join(HERE, "..", "..", "testing", "wine", "how-x86-runs")


def x86_runs():
    """"native" or "qemu": the harness's answer when it gave one, else
    testing/wine/how-x86-runs's, which decides for the harness too."""
    answer = os.environ.get("COMPANIONS_X86_RUNS")
    if not answer:
        answer = subprocess.run([HOW_X86_RUNS], capture_output=True, text=True, check=True).stdout.strip()
    return answer


def qemu_mark(saver):
    """qemu's crash report in the output of this installation's programs
    (the saver's, the driver's), or the saver's death by signal 11 (qemu ends
    itself so when the guest faults, at times before it can print its
    report); None when there is neither."""
    for path in sorted(glob.glob(os.path.join(saver.game, "*.txt"))):
        with open(path, errors="replace") as f:
            found = QEMU_SIGNATURE.search(f.read())
        if found:
            return "%s: %s" % (os.path.relpath(path, saver.prefix), found.group(0))
    if saver.process and saver.process.poll() == -signal.SIGSEGV:
        return "%s: screensaver.scr killed by signal %d (SIGSEGV)" % (
            os.path.relpath(saver.game, saver.prefix), signal.SIGSEGV)
    return None


def lines_after_device(notes, lines):
    """The log lines stamped at or after the first Direct3D device the probe
    saw made (its note carries the local time, as the log's stamps do), or
    None when it saw none made."""
    for note in notes:
        made = re.match(r"device \S+ windowed=\d result=0 at=(\d\d:\d\d:\d\d\.\d\d\d)$", note)
        if made:
            return [line for line in lines if line[:12] >= made.group(1)]
    return None


def qemu_crashes(savers):
    """(qemu's mark, log lines after the device) for each installation whose
    programs crashed with qemu's mark."""
    crashes = []
    for saver in savers:
        mark = qemu_mark(saver)
        if mark:
            crashes.append((mark, lines_after_device(saver.probe_notes(), saver.log_lines() or [])))
    return crashes


def qemu_limit_verdict(crashes, reproduced):
    """Why a failed x86 case is qemu's known limit rather than a fault of the
    saver, or None. The limit kills a process at its first debugger output
    after its Direct3D device exists. Each saver that crashed must have died
    there: its log holds exactly one line stamped after its device (written
    to the file before its copy went to the debugger); and `reproduced`, the
    mark of the reproducer run in the same run, must show the limit here."""
    if not crashes or not reproduced:
        return None
    if any(after is None or len(after) != 1 for _, after in crashes):
        return None
    return "%s; the reproducer died the same way (%s)" % ("; ".join(mark for mark, _ in crashes), reproduced)


def reproduce_qemu_limit(args):
    """Runs the reproducer once: debugger output after a device of the frame
    probe. Its mark when it died with qemu's (the limit holds here), None
    when it finished or was not given."""
    if not args.limit_program:
        return None
    ending, _ = qemu_limit.run_way(args.limit_program, args.probe, args.wine, os.environ[args.prefix_variable],
                                   3, ["device"], True, int(300 * patience(args)))
    if ending.finished():
        return None
    found = QEMU_SIGNATURE.search(ending.text)
    if found:
        return found.group(0)
    return "killed by signal 11" if ending.code == -signal.SIGSEGV else None


def stall(records, least_ms=1000):
    """The longest gap between two presents when it lasts `least_ms` or
    more, else None: a guest that stalled, which a clock's judge cannot
    tell from a wrong clock."""
    longest = max((b.t - a.t for a, b in zip(records, records[1:])), default=0)
    return longest if longest >= least_ms else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scr")
    parser.add_argument("--driver")
    parser.add_argument("--probe", help="the frame probe, d3d8.dll")
    parser.add_argument("--wine", default="/usr/lib/wine/wine64")
    parser.add_argument("--prefix-variable", default="WINEPREFIX_WIN64",
                        help="environment variable naming the Wine prefix to use")
    parser.add_argument("--patience", type=float, default=1,
                        help="how many times longer to wait for the saver than on x86_64")
    parser.add_argument("--colour-seconds", type=int, default=1,
                        help="how long each colour of the full run's movie lasts")
    parser.add_argument("--artifacts", default="")
    parser.add_argument("--x86", action="store_true",
                        help="x86 programs: where they go through qemu, a case that died of qemu's known limit "
                             "(and the reproducer with it) is reported skipped, with the reports")
    parser.add_argument("--limit-program", default="",
                        help="the reproducer of qemu's limit (debug_output_after_device.exe)")
    parser.add_argument("cases", nargs="+", choices=sorted(CASES))
    args = parser.parse_args()
    for name in ("scr", "driver", "probe"):
        if getattr(args, name):
            setattr(args, name, os.path.abspath(getattr(args, name)))
        elif args.cases != ["checker"]:
            parser.error("--%s is needed to run the saver" % name)
    if args.limit_program:
        args.limit_program = os.path.abspath(args.limit_program)
    through_qemu = args.x86 and x86_runs() == "qemu"
    if args.x86:
        print("x86 programs run here: %s" % ("through qemu" if through_qemu else "natively"))
    if through_qemu:
        os.environ["WINEDEBUG"] = QEMU_WINEDEBUG
    if args.artifacts:
        os.makedirs(args.artifacts, exist_ok=True)
    failed = skipped = 0
    reproduced = {}  # the reproducer's mark, once it has run
    for name in args.cases:
        # Through qemu the guest stalls now and then for seconds, which a run's
        # timing may not survive: a case whose movie clock was judged wrong
        # there runs once more, but only when the probe saw such a stall.
        for attempt in (1, 2):
            start = time.time()
            Saver.made = []
            try:
                CASES[name](args)
                print("PASS %s (%.0f s)" % (name, time.time() - start))
            except Failure as failure:
                gap = max((stall(saver.records()) or 0 for saver in Saver.made if saver.probe), default=0)
                if through_qemu and attempt == 1 and "the movie's clock is wrong" in str(failure) and gap:
                    print("RETRY %s after %.0f s: %s (the probe saw no present for %d ms)" %
                          (name, time.time() - start, failure, gap))
                    continue
                crashes = qemu_crashes(Saver.made) if through_qemu else []
                if crashes and "mark" not in reproduced:
                    reproduced["mark"] = reproduce_qemu_limit(args)
                verdict = qemu_limit_verdict(crashes, reproduced.get("mark"))
                if verdict:
                    print("SKIPPED %s after %.0f s: it failed (%s) at qemu's limit: %s" %
                          (name, time.time() - start, failure, verdict))
                    skipped += 1
                else:
                    ended = ["%s exited with status %d" % (os.path.relpath(saver.game, saver.prefix), saver.process.poll())
                             for saver in Saver.made if saver.process and saver.process.poll() is not None]
                    print("FAIL %s: %s%s" % (name, failure, " (%s)" % "; ".join(ended) if ended else ""))
                    if crashes:
                        print("  crashed with qemu's mark, not at its limit: %s (reproducer: %s)" %
                              (crashes, reproduced.get("mark") or "finished or not given"))
                    failed += 1
            break
    return 1 if failed else SKIPPED if skipped else 0


if __name__ == "__main__":
    sys.exit(main())

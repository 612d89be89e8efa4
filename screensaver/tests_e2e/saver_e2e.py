#!/usr/bin/env python3
"""End-to-end runs of the screen saver under Wine on the X display.

Each case lays out a fake installation in the Wine prefix (the .scr, its
settings file, the game configuration one folder up and the extra
configuration in the user's roaming application-data folder), runs the
saver and judges it by screenshots of the X display, its log and its exit.
Run inside the test harness (DISPLAY and WINEPREFIX_WIN64 set):
    saver_e2e.py --scr SCR --driver DRIVER CASE [CASE ...]
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwd_picture import grab  # noqa: E402

COLOURS = {
    "red": (255, 0, 0),
    "green": (0, 255, 0),
    "blue": (0, 0, 255),
    "yellow": (255, 255, 0),
}
SEQUENCE = ["red", "green", "blue", "yellow"]
DATA_FOLDER = ("Larkspire", "Driftmoor_LanternTide_GE")


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


class Saver:
    """One installation of the screen saver in the prefix and its runs."""

    def __init__(self, args, name):
        self.args = args
        self.prefix = os.environ["WINEPREFIX_WIN64"]
        self.display = os.environ["DISPLAY"]
        self.game = os.path.join(self.prefix, "drive_c", "e2e", name)
        self.folder = os.path.join(self.game, "saver")
        shutil.rmtree(self.game, ignore_errors=True)
        os.makedirs(self.folder)
        shutil.copy(args.scr, os.path.join(self.folder, "screensaver.scr"))
        roaming = glob.glob(os.path.join(self.prefix, "drive_c", "users", "*", "AppData", "Roaming"))
        check(roaming, "no roaming application-data folder in the prefix")
        self.roaming = roaming[0]
        self.data = os.path.join(self.roaming, *DATA_FOLDER)
        shutil.rmtree(os.path.join(self.roaming, DATA_FOLDER[0]), ignore_errors=True)
        self.process = None
        self.output = None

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

    def start(self, *switches):
        log = os.path.join(self.game, "wine-output.txt")
        self.output = open(log, "wb")
        env = dict(os.environ, WINEPREFIX=self.prefix)
        self.process = subprocess.Popen([self.args.wine, "screensaver.scr", *switches], cwd=self.folder, env=env,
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
        env = dict(os.environ, WINEPREFIX=self.prefix)
        result = subprocess.run([self.args.wine, self.args.driver, *arguments], cwd=self.folder, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                timeout=120)
        return result.stdout.decode(errors="replace")

    def log_lines(self):
        path = os.path.join(self.data, "scrsaver.log")
        if not os.path.exists(path):
            return None
        with open(path, errors="replace") as f:
            return f.read().splitlines()

    def screenshot(self, name=None):
        path = os.path.join(self.args.artifacts, name) if name and self.args.artifacts else None
        return grab(self.display, path)


def near(colour, expected, tolerance=48):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def uniform_colour(picture):
    """The name of the expected colour covering every grid point, or None."""
    samples = [picture.pixel(x, y) for x, y in picture.grid()]
    for name, rgb in COLOURS.items():
        if all(near(s, rgb) for s in samples):
            return name
    return None


def all_black(picture):
    return all(near(picture.pixel(x, y), (0, 0, 0), 8) for x, y in picture.grid())


def wait_for(predicate, seconds, step=0.25):
    end = time.time() + seconds
    while time.time() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return None


def observe_sequence(saver, seconds):
    """Colours shown, in order of appearance, over `seconds` of play."""
    seen = []
    shots = 0
    end = time.time() + seconds
    while time.time() < end and saver.running():
        picture = saver.screenshot()
        name = uniform_colour(picture)
        if name and (not seen or seen[-1] != name):
            seen.append(name)
            if saver.args.artifacts and shots < 8:
                saver.screenshot("full-run-%02d-%s.xwd" % (len(seen), name))
                shots += 1
        time.sleep(0.2)
    return seen


def follows_movie_order(seen):
    for a, b in zip(seen, seen[1:]):
        if SEQUENCE[(SEQUENCE.index(a) + 1) % len(SEQUENCE)] != b:
            return False
    return True


def make_colour_movie(path):
    """Four seconds, 320 x 240 at 25 pictures a second: red, green, blue and
    yellow, one second each, Theora only."""
    inputs = []
    for name in SEQUENCE:
        inputs += ["-f", "lavfi", "-i", "color=c=%s:s=320x240:r=25:d=1" % ("0x%02X%02X%02X" % COLOURS[name])]
    concat = "".join("[%d:v]" % i for i in range(len(SEQUENCE))) + "concat=n=%d:v=1:a=0[v]" % len(SEQUENCE)
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", *inputs, "-filter_complex", concat,
                    "-map", "[v]", "-c:v", "libtheora", "-q:v", "8", "-g", "25", path], check=True)


def make_audio_only(path):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    "sine=frequency=440:duration=2", "-c:a", "libvorbis", path], check=True)


def close_with_key(saver):
    out = saver.driver("key")
    check("key sent" in out, "the driver found no saver window: " + out.strip())
    code = saver.wait_exit(30)
    check(code is not None, "the saver did not exit after a key press")
    check(code == 0, "the saver exited with code %s" % code)


# ---------------------------------------------------------------- cases

def case_full_run(args):
    saver = Saver(args, "full")
    make_colour_movie(os.path.join(saver.folder, "movie.ogv"))
    saver.configure(extra_line="current_scr = movie.ogv")
    saver.start("/s")
    try:
        first = wait_for(lambda: uniform_colour(saver.screenshot()), 60)
        check(first, "the movie never covered the whole screen in one colour")
        seen = [first] + observe_sequence(saver, 11)
        # Collapse the repeat of the first observation.
        seen = [c for i, c in enumerate(seen) if i == 0 or c != seen[i - 1]]
        print("colours seen:", " ".join(seen))
        check(follows_movie_order(seen), "colours out of the movie's order: %s" % seen)
        check(len(seen) >= len(SEQUENCE) + 1, "the movie did not loop past its end: %s" % seen)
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
        check(wait_for(lambda: uniform_colour(saver.screenshot()), 60), "the second run showed no movie")
        close_with_key(saver)
    finally:
        saver.kill()
    with open(settings) as f:
        check("Edited=1" in f.read(), "the second run replaced the user's settings copy")


def case_input_closes(args):
    saver = Saver(args, "input")
    make_colour_movie(os.path.join(saver.folder, "movie.ogv"))
    saver.configure(extra_line="current_scr = movie.ogv")
    saver.start("/s")
    try:
        check(wait_for(lambda: uniform_colour(saver.screenshot()), 60), "the movie never showed")
        # A move to where the pointer already is: no user activity.
        saver.driver("mouse", "640", "512")
        time.sleep(3)
        check(saver.running(), "the saver closed on a mouse move that went nowhere")
        saver.driver("mouse", "100", "100")
        code = saver.wait_exit(30)
        check(code is not None, "the saver did not exit after the mouse moved")
        check(code == 0, "exit code %s after the mouse moved" % code)
    finally:
        saver.kill()


FAILURES = {
    # name: (configure arguments, extra file to make, text the log must hold)
    "no-config": (dict(game_config=False), None, "file not found"),
    "empty-current-scr": (dict(extra_line="current_scr = "), None, None),
    "missing-movie": (dict(extra_line="current_scr = missing.ogv"), None, "missing.ogv"),
    "no-theora": (dict(extra_line="current_scr = audio.ogg"), "audio.ogg",
                  "Theora stream not found in file: audio.ogg"),
}


def case_failures(args):
    for name, (configuration, extra, expected) in FAILURES.items():
        saver = Saver(args, "failure-" + name)
        if extra:
            make_audio_only(os.path.join(saver.folder, extra))
        saver.configure(**configuration)
        saver.start("/s")
        try:
            # Wait for the saver's window, then give it time to play.
            check(wait_for(lambda: "key" if saver.running() else None, 5), "%s: the saver did not start" % name)
            time.sleep(8)
            check(saver.running(), "%s: the saver ended by itself" % name)
            check(all_black(saver.screenshot("failure-%s.xwd" % name)), "%s: the screen is not black" % name)
            close_with_key(saver)
        finally:
            saver.kill()
        lines = saver.log_lines() or []
        if expected:
            check(any(expected in line for line in lines), "%s: the log lacks %r: %s" % (name, expected, lines))
        print("%s: black, closed on a key, log as expected" % name)


def case_preview(args):
    saver = Saver(args, "preview")
    make_colour_movie(os.path.join(saver.folder, "movie.ogv"))
    saver.configure(extra_line="current_scr = movie.ogv")
    out = saver.driver("preview", "screensaver.scr", "8")
    print(out.strip())
    check("saver window: child=1 parent-is-box=1 at 0,0 size 152x112" in out,
          "the saver's window is not a child filling the box")
    check("application window: present" in out, "no application window inside the saver's window")
    check("exited after box destroyed: 1 code 0" in out, "the saver did not exit when its box was destroyed")


CASES = {
    "full-run": case_full_run,
    "input-closes": case_input_closes,
    "failures": case_failures,
    "preview": case_preview,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scr", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--wine", default="/usr/lib/wine/wine64")
    parser.add_argument("--artifacts", default="")
    parser.add_argument("cases", nargs="+", choices=sorted(CASES))
    args = parser.parse_args()
    args.scr = os.path.abspath(args.scr)
    args.driver = os.path.abspath(args.driver)
    if args.artifacts:
        os.makedirs(args.artifacts, exist_ok=True)
    failed = 0
    for name in args.cases:
        start = time.time()
        try:
            CASES[name](args)
            print("PASS %s (%.0f s)" % (name, time.time() - start))
        except Failure as failure:
            print("FAIL %s: %s" % (name, failure))
            failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The main job's demonstration: installs the screen saver with the sample
movie in the Wine prefix, runs `screensaver.scr /s` full screen with the
frame probe beside it, lets it play past the movie's end and closes it with a
key press. Of the frames the probe saved it keeps a handful as PNG files and
one contact sheet with the movie time of each frame written under it.

Each saved frame is matched against every picture of the movie itself,
decoded with ffmpeg and laid out as the saver lays it out for a full-screen
run (stretched over the client area, which is the back buffer: the picture
fills the whole back buffer), both scaled down to
grey levels. The run passes only when most frames match one picture clearly
better than any picture from another moment of the movie, and the movie
times they show keep pace with the probe's clock (after the start-up jump),
loop, and wrap at least once.
    main_job_run.py --scr SCR --driver DRIVER --probe D3D8_DLL --movie MOVIE --out FOLDER
    main_job_run.py checker --movie MOVIE     (the judge on made-up frames; no Wine)
"""

import argparse
import operator
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "testing", "frame_probe"))
from saver_e2e import (BLACK, WHITE, Failure, Saver, back_buffer_problem, check_full_screen_window,  # noqa: E402
                       wait_for, wait_for_window)
from frame_probe_log import near  # noqa: E402

# Pictures are compared this small, in grey levels: enough to tell the
# movie's pictures apart, quick in plain Python.
MATCH_WIDTH = 64
# Pictures closer in movie time than this count as the same moment: a frame
# must match one moment clearly better than every other.
SAME_MOMENT_S = 0.2
# A frame matches a picture clearly when it lies within this share of the
# movie's spread (below) of it, and every picture of another moment lies at
# least the second share further away: the saver's own scaling and colour
# conversion leave its frames a few grey levels from ffmpeg's pictures.
CLOSE_SHARE = 0.6
APART_SHARE = 0.4
# Share of the saved frames that must show the movie clearly.
MATCHED_SHARE = 0.8
# How far a frame's movie time may stray from the time the probe's clock
# predicts (the picture shown lags its update by up to a frame; the clock
# runs in whole pictures).
PACE_TOLERANCE_S = 0.5
# How far the pace (movie seconds a second, from the first frame in pace
# after the start-up to the last) may stray from one: over the 10 s or so
# that leaves, a picture's lag at either end moves it by less than 1 %.
PACE_SHARE = 0.03
# The first frame shows the movie's first picture; the first timer tick
# then jumps the movie's clock by the time since window creation, and until
# the clip has decoded that far the saver keeps showing the last picture it
# had. Frames that early after the first picture may lag the clock. (A saver
# that shows a blank texture first gives a lead-in of black frames, left
# aside; a white frame anywhere is a flash the judge turns down.)
START_UP_S = 3.0
# A frame of the blank texture: every thumbnail pixel this close to black
# (and a white flash: every pixel this close to white).
BLANK_LEVELS = 8
# Frames after the lead-in the judge needs at the least.
LEAST_FRAMES = 5
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def main():
    if sys.argv[1:2] == ["checker"]:
        return run_checker(sys.argv[2:])
    parser = argparse.ArgumentParser()
    parser.add_argument("--scr", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--probe", required=True, help="the frame probe's d3d8.dll of the scr's architecture")
    parser.add_argument("--movie", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--play", type=float, default=14.0, help="seconds of play to record")
    parser.add_argument("--shots", type=int, default=6, help="frames kept as PNG files")
    parser.add_argument("--wine", default="/usr/lib/wine/wine64")
    parser.add_argument("--prefix-variable", default="WINEPREFIX_WIN64")
    args = parser.parse_args()
    args.scr = os.path.abspath(args.scr)
    args.driver = os.path.abspath(args.driver)
    args.artifacts = ""
    os.makedirs(args.out, exist_ok=True)

    saver = Saver(args, "main-job")
    movie = os.path.join(saver.folder, "sample.ogv")
    with open(args.movie, "rb") as source, open(movie, "wb") as copy:
        copy.write(source.read())
    saver.configure(extra_line="current_scr = sample.ogv")
    frames = os.path.join(saver.game, "frames")
    saver.record_frames(frames, interval_ms=1000, max_frames=None)

    saver.start("/s")
    try:
        info = wait_for_window(saver, 90)
        if not info:
            print("the screen saver's window did not appear within 90 s")
            return 1
        print(info.strip())
        # Play from the first picture of the movie on (after the lead-in of
        # its blank texture), long enough to loop the movie once.
        if not wait_for(saver.records, 60, step=0.5):
            print("the probe saw no frame presented within 60 s")
            return 1
        if not wait_for(lambda: any(not blank_record(r) for r in saver.records()), 60, step=0.5):
            print("the saver presented only blank frames for 60 s")
            return 1
        time.sleep(args.play)
        out = saver.driver("key").strip()
        code = saver.wait_exit(30)
        if code is None:
            print("the screen saver did not close within 30 s of a key press (driver: %s)" % out)
        else:
            print("the screen saver ended after a key press (driver: %s) with exit code %d" % (out, code))
    finally:
        saver.kill()

    records, notes = saver.records(), saver.probe_notes()
    saved = [r for r in records if r.saved and os.path.exists(os.path.join(frames, r.saved))]
    print("the probe saw %d presents (%s), saved %d frames" %
          (len(records), records[-1] if records else "none", len(saved)))
    if not saved:
        print("\n".join("probe: " + n for n in notes))
        return 1

    # The layout is the saver's own, asserted: the back buffer is the
    # screen, all of it seen, and the movie fills it.
    try:
        width, height = check_full_screen_window(info)
    except Failure as failure:
        print("the screen saver's window is not as a full-screen run makes it: %s" % failure)
        return 1
    problem = back_buffer_problem(records, (width, height))
    if problem:
        print(problem)
        return 1
    matcher = MovieMatcher(movie_pictures(args.movie, width, height), movie_rate(args.movie))
    print("the movie's pictures lie at least %.1f grey levels apart (more than %.1f s apart)" %
          (matcher.spread, SAME_MOMENT_S))
    pictures = [small_grey(os.path.join(frames, r.saved), width, height) for r in saved]
    verdict = judge_frames(matcher, [(r.t, picture) for r, picture in zip(saved, pictures)])
    for record, line in zip(saved, verdict.lines):
        print("  frame of present %5d %s" % (record.present, line))
    print("  " + verdict.summary)
    if verdict.problem:
        print("the frames do not show the movie playing: " + verdict.problem)
        return 1

    # A handful spread over the run, and the sheet of all that show the movie.
    matched = [(record, match.seconds) for record, match in zip(saved, verdict.matches) if match and match.clear]
    for old in os.listdir(args.out):
        if old.startswith("frame-") and old.endswith(".png"):
            os.remove(os.path.join(args.out, old))
    step = len(matched) / args.shots
    written = []
    for n in range(min(args.shots, len(matched))):
        record, seconds = matched[int(n * step)]
        png = os.path.join(args.out, "frame-%d-movie-%05.2fs.png" % (n + 1, seconds))
        subprocess.run(["/usr/bin/convert", os.path.join(frames, record.saved), png], check=True)
        written.append(png)
    sheet = os.path.join(args.out, "contact-sheet.png")
    labelled = []
    for record, seconds in matched:
        labelled += ["-label", "movie %.2f s (present %d at %.1f s)" % (seconds, record.present, record.t / 1000.0),
                     os.path.join(frames, record.saved)]
    subprocess.run(["/usr/bin/montage", "-font", FONT, "-pointsize", "14", *labelled, "-tile", "4x",
                    "-geometry", "320x%d+6+6" % (320 * height // width), "-background", "white", "-depth", "8",
                    sheet], check=True)
    written.append(sheet)
    for path in written:
        print("  " + path)
    if code != 0:
        print("but the screen saver did not close cleanly on the key press")
        return 1
    return 0


def movie_rate(movie):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                          "stream=r_frame_rate", "-of", "csv=p=0", movie], capture_output=True, text=True, check=True)
    num, den = out.stdout.strip().split("/")
    return int(num) / int(den)


def small_size(width, height):
    return MATCH_WIDTH, max(1, round(MATCH_WIDTH * height / width))


# How the saver lays the movie into a width x height back buffer for a
# full-screen run, as an ffmpeg filter: stretched over all of it.
SAVER_LAYOUT = "scale={width}:{height}"


def movie_pictures(movie, width, height, layout=SAVER_LAYOUT, screen=None):
    """Every picture of the movie laid out by the filter `layout` into a
    width x height frame, scaled down to grey levels."""
    w, h = small_size(width, height)
    screen = screen or (width, height)
    chain = "%s,scale=%d:%d:flags=area,format=gray" % (
        layout.format(width=width, height=height, sw=screen[0], sh=screen[1]), w, h)
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", movie, "-vf", chain, "-f", "rawvideo", "-"],
                         capture_output=True, check=True).stdout
    size = w * h
    return [raw[i:i + size] for i in range(0, len(raw) - size + 1, size)]


def small_grey(image, width, height):
    w, h = small_size(width, height)
    return subprocess.run(["ffmpeg", "-v", "error", "-i", image, "-vf",
                           "scale=%d:%d:flags=area,format=gray" % (w, h), "-f", "rawvideo", "-"],
                          capture_output=True, check=True).stdout


def blank_record(record):
    """Whether the probe's samples of a present show a blank screen (black,
    or a white flash)."""
    return record.samples is not None and any(
        all(near(sample, level, BLANK_LEVELS) for sample in record.samples) for level in (WHITE, BLACK))


def blank(picture):
    """Whether a thumbnail is all black."""
    return max(picture) <= BLANK_LEVELS


def white(picture):
    """Whether a thumbnail is all white: a flash."""
    return min(picture) >= 255 - BLANK_LEVELS


def difference(a, b):
    """Mean difference in grey levels of two pictures of one size."""
    return sum(map(abs, map(operator.sub, a, b))) / len(a)


class Match:
    """A frame's closest picture (index, movie time in seconds, difference),
    the closest picture of another moment (`rival`) and whether the match
    is clear."""

    def __init__(self, index, seconds, best, rival, clear):
        self.index, self.seconds, self.best, self.rival, self.clear = index, seconds, best, rival, clear


class MovieMatcher:
    """Matches frames against the movie's pictures. The margin comes from the
    movie itself: `spread` is the least difference between a picture and any
    picture of another moment (more than SAME_MOMENT_S away, around the
    loop). A frame shows a picture clearly when it is within CLOSE_SHARE of
    the spread of it and every picture of another moment is at least
    APART_SHARE of the spread further away."""

    def __init__(self, pictures, rate):
        if not pictures:
            raise ValueError("the movie has no pictures")
        self.pictures, self.rate = pictures, rate
        self.count = len(pictures)
        self.window = max(1, round(SAME_MOMENT_S * rate))
        # Every fifth picture is enough to know the movie's spread.
        self.spread = min(self._nearest_other_moment(i, [difference(pictures[i], p) for p in pictures])
                          for i in range(0, self.count, 5))

    def _apart(self, i, j):
        gap = abs(i - j) % self.count
        return min(gap, self.count - gap) > self.window

    def _nearest_other_moment(self, index, differences):
        return min((d for j, d in enumerate(differences) if self._apart(index, j)), default=float("inf"))

    def match(self, picture):
        differences = [difference(picture, p) for p in self.pictures]
        best = min(range(self.count), key=differences.__getitem__)
        rival = self._nearest_other_moment(best, differences)
        clear = differences[best] <= CLOSE_SHARE * self.spread and rival - differences[best] >= APART_SHARE * self.spread
        return Match(best, best / self.rate, differences[best], rival, clear)

    @property
    def length(self):
        return self.count / self.rate


class Verdict:
    def __init__(self):
        self.problem = None
        self.matches = []
        self.lines = []
        self.summary = ""


def judge_frames(matcher, frames):
    """Judges saved frames [(probe time in ms, small grey picture)] in
    present order against the movie: Verdict.problem is what is wrong, or
    None. A lead-in of blank frames (the texture before the movie's first
    picture) is left aside; of the frames after it, most must show a picture
    clearly; every clear match must keep one offset between movie time and
    probe time (modulo the movie's length), but for a short catch-up right
    after the lead-in, which may lag; the frames in pace must show one second
    of movie a second (within PACE_SHARE: a clock a little off stays within
    the offset's tolerance over a run); and the movie must wrap at least once
    while the frames keep pace."""
    verdict = Verdict()
    length = matcher.length
    lead_in = next((n for n, (_, picture) in enumerate(frames) if not blank(picture)), len(frames))
    verdict.matches = [None] * lead_in + [matcher.match(picture) for _, picture in frames[lead_in:]]
    judged = frames[lead_in:]
    clear = [(t / 1000.0, m) for (t, _), m in zip(judged, verdict.matches[lead_in:]) if m.clear]

    def circular(a, b):
        gap = (a - b) % length
        return min(gap, length - gap)

    # The offset most clear matches agree with.
    offsets = [(m.seconds - t) % length for t, m in clear]
    offset = max(offsets, key=lambda o: sum(circular(o, other) <= PACE_TOLERANCE_S for other in offsets),
                 default=None)
    agreeing = [offset is not None and circular(o, offset) <= PACE_TOLERANCE_S for o in offsets]
    first = agreeing.index(True) if any(agreeing) else len(agreeing)
    flags = iter(agreeing)
    for (t, picture), m in zip(frames, verdict.matches):
        if m is None:
            verdict.lines.append("at %6.2f s: blank (before the movie's first picture)" % (t / 1000.0))
            continue
        note = "" if m.clear else " - no clear match"
        if m.clear and not next(flags):
            note = " - off the pace"
        verdict.lines.append("at %6.2f s: movie picture %3d (%5.2f s), difference %4.1f, next moment %4.1f%s" %
                             (t / 1000.0, m.index, m.seconds, m.best, m.rival, note))

    in_pace = [(t, m) for (t, m), ok in zip(clear, agreeing) if ok]
    unwrapped = [t + offset for t, _ in in_pace] if in_pace else []
    wraps = int(unwrapped[-1] // length - unwrapped[0] // length) if unwrapped else 0
    start = judged[0][0] / 1000.0 if judged else 0.0
    # Movie seconds per probe second between the first frame in pace past
    # the start-up (whose jump the offset's tolerance lets through) and the
    # last, each frame's movie time unwrapped next to its predicted time.
    settled = next((k for k, (t, _) in enumerate(in_pace) if t > start + START_UP_S), len(in_pace))
    pace = None
    if len(in_pace) - settled >= 2 and in_pace[-1][0] > in_pace[settled][0]:
        shown = [u + ((m.seconds - u + length / 2) % length - length / 2) for (_, m), u in zip(in_pace, unwrapped)]
        pace = (shown[-1] - shown[settled]) / (in_pace[-1][0] - in_pace[settled][0])
    verdict.summary = "%d blank frames first; of the %d after them %d show a picture clearly, %d of them keep " \
                      "pace with the clock%s; the movie wrapped %d times" % (
                          lead_in, len(judged), len(clear), len(in_pace),
                          " (%.2f s of movie a second)" % pace if pace else "", wraps)
    flash = next((t for t, picture in frames if white(picture)), None)
    if flash is not None:
        verdict.problem = "the frame at %.2f s is white: the saver flashed white" % (flash / 1000.0)
        return verdict
    if len(judged) < LEAST_FRAMES:
        verdict.problem = "only %d frames after %d blank ones" % (len(judged), lead_in)
        return verdict
    if len(clear) < MATCHED_SHARE * len(judged):
        verdict.problem = "only %d of the %d frames after the lead-in show a picture of the movie clearly" % (
            len(clear), len(judged))
        return verdict
    late = [(t, m) for (t, m), ok in list(zip(clear, agreeing))[first:] if not ok]
    early = [(t, m) for (t, m), ok in list(zip(clear, agreeing))[:first]]
    if late:
        t, m = late[0]
        verdict.problem = "the frame at %.2f s shows movie time %.2f s, off the pace of the others " \
                          "(%.2f s of movie ahead of the probe's clock)" % (t, m.seconds, offset)
    elif any(t > start + START_UP_S for t, _ in early):
        verdict.problem = "the movie time keeps no pace with the probe's clock until %.2f s" % early[-1][0]
    elif any((offset - (m.seconds - t)) % length > length / 2 for t, m in early):
        verdict.problem = "the movie ran ahead of its clock after the lead-in"
    elif len(in_pace) < MATCHED_SHARE * len(judged):
        verdict.problem = "only %d of the %d frames after the lead-in keep pace with the probe's clock" % (
            len(in_pace), len(judged))
    elif pace is None or abs(pace - 1) > PACE_SHARE:
        verdict.problem = "the movie played at %s of movie a second, not one (within %.2f)" % (
            "no measurable pace" if pace is None else "%.3f s" % pace, PACE_SHARE)
    elif wraps < 1:
        verdict.problem = "the movie did not wrap back to its start while the frames were saved"
    return verdict


# ---------------------------------------------------------------- the judge on made-up runs

# A 1280 x 1024 screen, which is the back buffer.
CHECKER_SCREEN = (1280, 1024)
CHECKER_SIZE = CHECKER_SCREEN
WRONG_LAYOUTS = {
    "kept its shape, centred in the screen": "scale={sw}:{sh}:force_original_aspect_ratio=decrease,"
                                            "pad={width}:{height}:(ow-iw)/2:(oh-ih)/2",
    # Stretched over a window enlarged by a dialog frame (3 a side) and a
    # caption (19), of which the screen shows the top left.
    "stretched past the screen and cut by it": "scale={sw}+6:{sh}+25,crop={width}:{height}:0:0",
}


def played(t):
    """A saver playing the movie: the black texture until the clip has
    decoded as far as the first tick jumped (2.7 s, the time since window
    creation), a frame of catching up that lags, then in pace."""
    if t < 5:
        return "black"
    return t + 2.7 - (0.8 if t < 6 else 0)


def flipped(picture, w, h):
    return b"".join(picture[row * w:(row + 1) * w] for row in reversed(range(h)))


def mirrored(picture, w, h):
    return b"".join(picture[row * w:(row + 1) * w][::-1] for row in range(h))


# (what, movie time at probe time t in s, "black" for the blank texture,
# "white" for a flash or None for a garbage frame, how the frame is drawn,
# probe times in s, whether the judge accepts)
RUN = [t + 0.013 * (t % 3) for t in range(20)]


def after_lead_in(movie_time):
    return lambda t: played(t) if t < 5 else movie_time(t)


CHECKER_CASES = [
    ("the movie playing after a blank lead-in, wrapping once", played, None, RUN, True),
    ("the movie playing, two frames lost to garbage",
     lambda t: None if t in (RUN[8], RUN[13]) else played(t), None, RUN, True),
    ("the movie's first picture at the start, in pace after the first tick's jump",
     lambda t: 0.0 if t < 1 else t + 2.7, None, RUN, True),
    ("blank throughout", lambda t: "black", None, RUN, False),
    ("blank again after the movie started", lambda t: "black" if 9 < t < 14 else played(t), None, RUN, False),
    ("a white flash before the movie", lambda t: "white" if t < 2 else played(t), None, RUN, False),
    ("a white flash in the middle", lambda t: "white" if 11 < t < 12.5 else played(t), None, RUN, False),
    ("frozen on one picture", after_lead_in(lambda t: 2.4), None, RUN, False),
    ("playing backwards", after_lead_in(lambda t: (18.0 - t) % 10), None, RUN, False),
    ("playing at double speed", after_lead_in(lambda t: 2 * t), None, RUN, False),
    ("holding the last picture instead of wrapping", lambda t: min(played(t), 9.98) if t >= 5 else "black", None,
     RUN, False),
    ("too short a run to wrap", after_lead_in(lambda t: t - 5), None, RUN[:15], False),
    ("jumping back in the middle", after_lead_in(lambda t: played(t) - (3 if t > 12 else 0)), None, RUN, False),
    ("running ahead after the lead-in", after_lead_in(lambda t: played(t) + (2 if t < 6 else 0)), None, RUN,
     False),
    ("upside down", played, "flipped", RUN, False),
    ("mirrored", played, "mirrored", RUN, False),
    ("all but six frames garbage", lambda t: played(t) if t < 11 else None, None, RUN, False),
] + [("laid out wrongly: " + name, played, name, RUN, False) for name in WRONG_LAYOUTS] + [
    # A clock a little off keeps every frame within PACE_TOLERANCE_S of one
    # offset over the run; only the pace tells.
    ("playing 6 % slow", after_lead_in(lambda t: played(5) + 0.94 * (t - 5)), None, RUN, False),
    ("playing 6 % fast", after_lead_in(lambda t: played(5) + 1.06 * (t - 5)), None, RUN, False),
    ("the movie playing, every other frame two pictures behind",
     after_lead_in(lambda t: played(t) - 0.08 * (int(t) % 2)), None, RUN, True),
]


def run_checker(argv):
    """The judge on made-up frames of the movie: a saver that plays it must
    pass, every broken one in CHECKER_CASES must fail."""
    parser = argparse.ArgumentParser(prog="main_job_run.py checker")
    parser.add_argument("--movie", required=True)
    args = parser.parse_args(argv)
    width, height = CHECKER_SIZE
    w, h = small_size(width, height)
    matcher = MovieMatcher(movie_pictures(args.movie, width, height), movie_rate(args.movie))
    print("the movie's pictures lie at least %.1f grey levels apart" % matcher.spread)
    wrong = {name: movie_pictures(args.movie, width, height, layout, CHECKER_SCREEN)
             for name, layout in WRONG_LAYOUTS.items()}
    black = bytes(w * h)

    def frame(seconds, drawing, salt):
        if seconds is None:
            return black
        if seconds == "white":
            return bytes([255]) * (w * h)
        if seconds == "black":
            return black
        index = int(round(seconds * matcher.rate)) % matcher.count
        picture = (wrong[drawing] if drawing in wrong else matcher.pictures)[index]
        if drawing == "flipped":
            picture = flipped(picture, w, h)
        elif drawing == "mirrored":
            picture = mirrored(picture, w, h)
        # A little of the noise that the saver's own scaling and colour
        # conversion add.
        return bytes(min(255, max(0, v + (k * 7 + salt) % 7 - 3)) for k, v in enumerate(picture))

    failures = []
    for what, movie_time, drawing, times, accepted in CHECKER_CASES:
        frames = [(round(t * 1000), frame(movie_time(t), drawing, n)) for n, t in enumerate(times)]
        verdict = judge_frames(matcher, frames)
        print("%s: %s (%s)" % (what, verdict.problem or "accepted", verdict.summary))
        if (verdict.problem is None) != accepted:
            failures.append(what)
    if failures:
        print("FAIL: the judge got these wrong: " + "; ".join(failures))
        return 1
    print("PASS: the judge accepts the movie playing and turns down every broken run")
    return 0


if __name__ == "__main__":
    sys.exit(main())

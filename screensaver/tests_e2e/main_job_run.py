#!/usr/bin/env python3
"""The main job's demonstration: installs the screen saver with the sample
movie in the Wine prefix, runs `screensaver.scr /s` full screen with the
frame probe beside it, lets it play past the movie's end and closes it with a
key press. Of the frames the probe saved it keeps a handful as PNG files and
one contact sheet with the movie time of each frame written under it.

The movie time of a frame is found by matching it against every picture of
the movie itself, decoded with ffmpeg and laid out as the saver shows it
(scaled to fill the screen, centred), both scaled down: the best match gives
the time, and a frame that matches no picture well fails the run, so the
saved frames are shown to hold the movie. How the saver lays the movie into
its back buffer is chosen by the same comparison, among a few layouts.
    main_job_run.py --scr SCR --driver DRIVER --probe D3D8_DLL --movie MOVIE --out FOLDER
"""

import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "testing", "frame_probe"))
from saver_e2e import Saver, wait_for_window  # noqa: E402
from frame_probe_log import install_probe, probe_environment, read_log  # noqa: E402

# Pictures are compared this small, in grey levels: enough to tell the
# movie's neighbouring pictures apart, quick in plain Python.
MATCH_WIDTH = 64
# Mean difference (grey levels out of 255) under which a frame shows a picture.
MATCH_LIMIT = 24
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def main():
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
    install_probe(args.probe, saver.folder)
    log = os.path.join(saver.game, "probe.log")
    frames = os.path.join(saver.game, "frames")
    os.environ.update(probe_environment(os.environ, log, frames, interval_ms=1000))

    saver.start("/s")
    try:
        info = wait_for_window(saver, 90)
        if not info:
            print("the screen saver's window did not appear within 90 s")
            return 1
        print(info.strip())
        # Play from the first present on, long enough to loop the movie once.
        if not wait_for(lambda: read_log(log)[0], 60):
            print("the probe saw no frame presented within 60 s")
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

    records, notes = read_log(log)
    saved = [r for r in records if r.saved and os.path.exists(os.path.join(frames, r.saved))]
    print("the probe saw %d presents (%s), saved %d frames" %
          (len(records), records[-1] if records else "none", len(saved)))
    if not saved:
        print("\n".join("probe: " + n for n in notes))
        return 1

    width, height = saved[-1].width, saved[-1].height
    screen = screen_size(info) or (width, height)
    pictures = [small_grey(os.path.join(frames, r.saved), width, height) for r in saved]
    layout, matches = match_movie(args.movie, pictures, width, height, screen)
    rate = movie_rate(args.movie)
    print("the frames match the movie %s" % layout)
    matched = []
    for record, (index, difference) in zip(saved, matches):
        seconds = index / rate
        shows = difference <= MATCH_LIMIT
        print("  frame of present %5d at %6.2f s: movie picture %3d (%.2f s), difference %.1f%s" %
              (record.present, record.t / 1000.0, index, seconds, difference, "" if shows else " - not the movie"))
        if shows:
            matched.append((record, seconds))
    if len(matched) < args.shots:
        print("only %d of the %d saved frames show the movie (%d wanted)" % (len(matched), len(saved), args.shots))
        return 1

    # A handful spread over the run, and the sheet of all that show the movie.
    for old in os.listdir(args.out):
        if old.startswith("frame-") and old.endswith(".png"):
            os.remove(os.path.join(args.out, old))
    step = len(matched) / args.shots
    written = []
    for n in range(args.shots):
        record, seconds = matched[int(n * step)]
        png = os.path.join(args.out, "frame-%d-movie-%05.2fs.png" % (n + 1, seconds))
        subprocess.run(["/usr/bin/convert", os.path.join(frames, record.saved), png], check=True)
        written.append(png)
    sheet = os.path.join(args.out, "contact-sheet.png")
    labelled = []
    for record, seconds in matched:
        labelled += ["-label", "movie %.2f s (present %d)" % (seconds, record.present),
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


def wait_for(predicate, seconds):
    end = time.time() + seconds
    while time.time() < end:
        if predicate():
            return True
        time.sleep(0.5)
    return False


def screen_size(info):
    """The saver window's size from the driver's description, or None."""
    for line in info.splitlines():
        if line.startswith("saver window: "):
            size = line.split()[3]
            w, h = size.split("x")
            return int(w), int(h)
    return None


def movie_rate(movie):
    out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                          "stream=r_frame_rate", "-of", "csv=p=0", movie], capture_output=True, text=True, check=True)
    num, den = out.stdout.strip().split("/")
    return int(num) / int(den)


def small_size(width, height):
    return MATCH_WIDTH, max(1, round(MATCH_WIDTH * height / width))


# How the saver may lay the movie into its back buffer, as ffmpeg filters:
# the frames themselves choose (the back buffer is larger than the screen).
LAYOUTS = {
    "stretched over the back buffer": "scale={width}:{height}",
    "scaled to fill the screen, centred": "scale={sw}:{sh}:force_original_aspect_ratio=increase,crop={sw}:{sh},"
                                          "pad={width}:{height}:0:0",
}


def match_movie(movie, pictures, width, height, screen):
    """(layout, [(movie picture index, difference)] per picture) for the
    layout under which the pictures match the movie best."""
    best = None
    for name, layout in LAYOUTS.items():
        reference = movie_pictures(movie, layout.format(width=width, height=height, sw=screen[0], sh=screen[1]),
                                   width, height)
        matches = [best_match(picture, reference) for picture in pictures]
        total = sum(difference for _, difference in matches)
        if best is None or total < best[0]:
            best = (total, name, matches)
    return best[1], best[2]


def movie_pictures(movie, layout, width, height):
    """Every picture of the movie laid out by the filter `layout` into a
    width x height frame, scaled down to grey levels."""
    w, h = small_size(width, height)
    chain = "%s,scale=%d:%d:flags=area,format=gray" % (layout, w, h)
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", movie, "-vf", chain, "-f", "rawvideo", "-"],
                         capture_output=True, check=True).stdout
    size = w * h
    return [raw[i:i + size] for i in range(0, len(raw) - size + 1, size)]


def small_grey(image, width, height):
    w, h = small_size(width, height)
    return subprocess.run(["ffmpeg", "-v", "error", "-i", image, "-vf",
                           "scale=%d:%d:flags=area,format=gray" % (w, h), "-f", "rawvideo", "-"],
                          capture_output=True, check=True).stdout


def best_match(picture, reference):
    """(index of the closest movie picture, its mean difference)."""
    best, best_difference = 0, float("inf")
    for index, candidate in enumerate(reference):
        difference = sum(abs(a - b) for a, b in zip(picture, candidate)) / len(picture)
        if difference < best_difference:
            best, best_difference = index, difference
    return best, best_difference


if __name__ == "__main__":
    sys.exit(main())

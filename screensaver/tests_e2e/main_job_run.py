#!/usr/bin/env python3
"""The main job's demonstration: installs the screen saver with the sample
movie in the Wine prefix, runs it full screen on the display, saves a few
screenshots of the display as PNG files and closes it with a key press; then
saves a few of the frames it draws, read back from the Direct3D device.
    main_job_run.py --scr SCR --driver DRIVER --player PLAYER --movie MOVIE --out FOLDER
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from saver_e2e import Saver, wait_for_window  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scr", required=True)
    parser.add_argument("--driver", required=True)
    parser.add_argument("--player", required=True,
                        help="screensaver_benchmark.exe: the same procedure, saving frames from the device")
    parser.add_argument("--movie", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--shots", type=int, default=4)
    parser.add_argument("--wine", default="/usr/lib/wine/wine64")
    parser.add_argument("--prefix-variable", default="WINEPREFIX_WIN64")
    args = parser.parse_args()
    args.scr = os.path.abspath(args.scr)
    args.driver = os.path.abspath(args.driver)
    args.artifacts = ""
    os.makedirs(args.out, exist_ok=True)

    saver = Saver(args, "main-job")
    shutil.copy(args.movie, os.path.join(saver.folder, "sample.ogv"))
    saver.configure(extra_line="current_scr = sample.ogv")
    saved = []

    # The screen saver itself, full screen on the display.
    saver.start("/s")
    try:
        info = wait_for_window(saver, 90)
        if not info:
            print("the screen saver's window did not appear within 90 s")
            return 1
        time.sleep(3.0)
        for i in range(args.shots):
            saved.append(grab_png(saver.display, os.path.join(args.out, "display-%d" % (i + 1))))
            time.sleep(2.0)
        saver.driver("key")
        code = saver.wait_exit(30)
        print("screen saver closed on a key press (exit code %s)" % code)
    finally:
        saver.kill()

    # Wine keeps Direct3D drawing in a child window off the X display, so the
    # display shows the saver's window black: the frames themselves are
    # read back from the device by the same procedure run in a player.
    player = Saver(args, "main-job-frames", program=args.player)
    shutil.copy(args.movie, os.path.join(player.folder, "sample.ogv"))
    player.configure(extra_line="current_scr = sample.ogv")
    player.start("10", "25", "frame-")
    player.wait_exit(180)
    player.kill()
    for i in range(args.shots):
        bmp = os.path.join(player.folder, "frame-%d.bmp" % (i + 1))
        if os.path.exists(bmp):
            png = os.path.join(args.out, "frame-%d.png" % (i + 1))
            subprocess.run(["/usr/bin/convert", "bmp:" + bmp, png], check=True)
            saved.append(png)

    for path in saved:
        print("  " + path)
    return 0 if saved else 1


def grab_png(display, stem):
    xwd = stem + ".xwd"
    png = stem + ".png"
    subprocess.run(["xwd", "-root", "-silent", "-display", display, "-out", xwd], check=True)
    subprocess.run(["/usr/bin/convert", "xwd:" + xwd, png], check=True)
    os.remove(xwd)
    return png


if __name__ == "__main__":
    sys.exit(main())

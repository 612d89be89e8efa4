#!/usr/bin/env python3
"""The main job's demonstration: installs the screen saver with the sample
movie in the Wine prefix, runs it full screen on the display, saves a few
screenshots as PNG files and closes it with a key press.
    main_job_run.py --scr SCR --driver DRIVER --movie MOVIE --out FOLDER
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from saver_e2e import Saver, all_black, wait_for  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scr", required=True)
    parser.add_argument("--driver", required=True)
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
    saver.start("/s")
    saved = []
    try:
        # The first picture takes a few seconds (process start, shaders).
        if not wait_for(lambda: not all_black(saver.screenshot()), 90, step=0.5):
            print("the screen saver showed nothing but black within 90 s")
            return 1
        time.sleep(1.0)
        for i in range(args.shots):
            xwd = os.path.join(args.out, "screenshot-%d.xwd" % (i + 1))
            png = xwd[:-4] + ".png"
            saver.screenshot()  # the next grab waits for a finished frame
            subprocess.run(["xwd", "-root", "-silent", "-display", saver.display, "-out", xwd], check=True)
            subprocess.run(["/usr/bin/convert", "xwd:" + xwd, png], check=True)
            os.remove(xwd)
            saved.append(png)
            time.sleep(2.0)
        saver.driver("key")
        code = saver.wait_exit(30)
        print("screen saver closed on a key press (exit code %s)" % code)
    finally:
        saver.kill()
    for path in saved:
        print("  " + path)
    return 0 if saved else 1


if __name__ == "__main__":
    sys.exit(main())

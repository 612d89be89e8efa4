#!/usr/bin/env python3
"""Checks a limit seen with 32-bit Wine under qemu: a process dies (qemu:
"uncaught target signal 11") or hangs when it writes debugger output once
its Direct3D 8 device exists (the screen saver's failure cases write their
third log line there). Runs
debug_output_after_device.exe three ways: the lines alone, after a device of
the system's d3d8.dll, and after a device of the frame probe's; prints how
each ended (exit status, the last step it printed, qemu's report if any).
Passes only when all three finish: on a machine where the limit holds it
fails and shows which ways.
    qemu_limit.py --program EXE --probe DLL [--wine WINE --prefix-variable VAR]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from frame_probe_log import install_probe, probe_environment, read_log  # noqa: E402

WAYS = [
    # (name, program argument, whether the probe sits beside it)
    ("three lines, no device", [], False),
    ("three lines after a device of the system's d3d8.dll", ["device"], False),
    ("three lines after a device of the frame probe", ["device"], True),
]


class Ending:
    """How one way ended: exit status (None when it hung), its output, the
    steps it printed and qemu's report (or None)."""

    def __init__(self, code, text):
        self.code, self.text = code, text
        self.steps = [line for line in text.splitlines()
                      if line.startswith(("device created", "wrote", "presented", "done")) or " failed (0x" in line]
        found = re.search(r"qemu: uncaught target signal \d+[^\r\n]*", text)
        self.qemu = found.group(0) if found else None

    def finished(self):
        return self.code == 0 and bool(self.steps) and self.steps[-1] == "done"


def run_way(program, probe, wine, prefix, number, arguments, with_probe, timeout):
    """Runs the program one way in a folder of its own in the prefix; returns
    its Ending and the probe's notes (empty without the probe)."""
    folder = os.path.join(prefix, "drive_c", "qemu-limit-%d" % number)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy(program, os.path.join(folder, "debug_output_after_device.exe"))
    env = dict(os.environ, WINEPREFIX=prefix)
    log = os.path.join(folder, "probe.log")
    if with_probe:
        install_probe(probe, folder)
        env = probe_environment(env, log)
    output = os.path.join(folder, "output.txt")
    with open(output, "wb") as out:
        try:
            code = subprocess.run([wine, "debug_output_after_device.exe", *arguments], cwd=folder, env=env,
                                  stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                  timeout=timeout).returncode
        except subprocess.TimeoutExpired:
            code = None
    with open(output, errors="replace") as f:
        text = f.read()
    return Ending(code, text), (read_log(log)[1] if with_probe else [])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--wine", default="/usr/lib/wine/wine")
    parser.add_argument("--prefix-variable", default="WINEPREFIX_WOW64")
    parser.add_argument("--timeout", type=int, default=300)
    args = parser.parse_args()
    prefix = os.environ[args.prefix_variable]
    failures = 0
    for number, (name, arguments, with_probe) in enumerate(WAYS, 1):
        ending, notes = run_way(args.program, args.probe, args.wine, prefix, number, arguments, with_probe,
                                args.timeout)
        ended = "hung (killed after %d s)" % args.timeout if ending.code is None else "exit status %d" % ending.code
        print("%s: %s; last step: %s%s" % (name, ended, ending.steps[-1] if ending.steps else "none",
                                           "; " + ending.qemu if ending.qemu else ""))
        if ending.code != 0 and not ending.qemu:
            print("  its output: %s" % " | ".join(ending.text.splitlines()[-8:]))
        if with_probe:
            print("  probe notes: %s" % notes)
        if not ending.finished():
            failures += 1
    if failures:
        print("FAIL: %d of the %d ways did not finish" % (failures, len(WAYS)))
        return 1
    print("PASS: every way finished")
    return 0


if __name__ == "__main__":
    sys.exit(main())

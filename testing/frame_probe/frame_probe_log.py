"""Reads what the frame probe (d3d8.dll, frame_record.h) writes: its log of
presents and the frames it saves as BMP files; and runs a program with it."""

import os
import shutil
import struct

GRID = 5


def windows_path(path):
    """A Linux path as the Windows side sees it (Wine's Z: drive)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def probe_environment(environment, log, frames=None, interval_ms=None, max_frames=None, counters_ms=None,
                      refuse_device=False):
    """`environment` with the probe loaded first and told where to write
    (and, with counters_ms, how often to note the process's counters; with
    refuse_device, to fail every CreateDevice)."""
    env = dict(environment)
    overrides = env.get("WINEDLLOVERRIDES", "")
    env["WINEDLLOVERRIDES"] = (overrides + ";" if overrides else "") + "d3d8=n,b"
    env["FRAME_PROBE_LOG"] = windows_path(log)
    if frames:
        os.makedirs(frames, exist_ok=True)
        env["FRAME_PROBE_FRAMES_DIR"] = windows_path(frames)
        if interval_ms is not None:
            env["FRAME_PROBE_FRAME_INTERVAL_MS"] = str(interval_ms)
        if max_frames is not None:
            env["FRAME_PROBE_MAX_FRAMES"] = str(max_frames)
    if counters_ms is not None:
        env["FRAME_PROBE_COUNTERS_MS"] = str(counters_ms)
    if refuse_device:
        env["FRAME_PROBE_REFUSE_DEVICE"] = "1"
    return env


def install_probe(probe, folder):
    shutil.copy(probe, os.path.join(folder, "d3d8.dll"))


class Record:
    """One present: time (ms since the first), count, back-buffer size,
    format, the 5 x 5 grid of samples as (r, g, b) (None when unread) and the
    saved frame's file name (or None)."""

    def __init__(self, line):
        fields = dict(part.split("=", 1) for part in line.split())
        self.t = int(fields["t"])
        self.present = int(fields["present"])
        self.width, self.height = (int(v) for v in fields["size"].split("x"))
        self.format = int(fields["format"])
        self.samples = None
        if fields["samples"] != "none":
            values = fields["samples"].split(",")
            if len(values) != GRID * GRID:
                raise ValueError("a record with %d samples: %s" % (len(values), line))
            self.samples = [(int(v[0:2], 16), int(v[2:4], 16), int(v[4:6], 16)) for v in values]
        self.saved = fields.get("saved")

    def sample(self, i, j):
        """Grid column i and row j (0 to 4): 0 is the first pixel, 4 the last."""
        return self.samples[j * GRID + i]

    def point(self, i, j):
        """The pixel that grid point (i, j) samples."""
        return (self.width - 1) * i // (GRID - 1), (self.height - 1) * j // (GRID - 1)

    def __repr__(self):
        return "present %d at %d ms %dx%d" % (self.present, self.t, self.width, self.height)


def read_log(path):
    """(records, notes) from the log; nothing when there is no log. A line
    cut short at the end (the program still writing) is left out."""
    records, notes = [], []
    if not os.path.exists(path):
        return records, notes
    with open(path, errors="replace") as f:
        for line in f:
            if not line.endswith("\n"):
                break
            line = line.strip()
            if line.startswith("# "):
                notes.append(line[2:])
            elif line:
                records.append(Record(line))
    return records, notes


class Bitmap:
    """An uncompressed 24- or 32-bit BMP: pixel(x, y) gives (r, g, b)."""

    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if len(data) < 54 or data[0:2] != b"BM":
            raise ValueError("%s is not a BMP file" % path)
        offset, = struct.unpack_from("<I", data, 10)
        self.width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
        if bits not in (24, 32) or compression not in (0, 3) or self.width <= 0 or height == 0:
            raise ValueError("%s: unexpected BMP layout" % path)
        self.bottom_up = height > 0
        self.height = abs(height)
        self.step = bits // 8
        self.stride = (self.width * self.step + 3) & ~3
        self.pixels = data[offset:offset + self.stride * self.height]
        if len(self.pixels) < self.stride * self.height:
            raise ValueError("%s is cut short" % path)

    def pixel(self, x, y):
        row = self.height - 1 - y if self.bottom_up else y
        i = row * self.stride + x * self.step
        b, g, r = self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]
        return (r, g, b)


def near(colour, expected, tolerance=48):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))

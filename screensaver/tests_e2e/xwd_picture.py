"""Reads screenshots of the X display taken with `xwd -root`."""

import struct
import subprocess


class Picture:
    """A 24/32-bit ZPixmap dump: pixel(x, y) gives (r, g, b)."""

    def __init__(self, data):
        header_size, = struct.unpack(">I", data[0:4])
        fields = struct.unpack(">25I", data[0:100])
        (self.version, self.format, self.depth, self.width, self.height,
         self.xoffset, self.byte_order, self.unit, self.bit_order, self.pad,
         self.bits_per_pixel, self.bytes_per_line, self.visual_class,
         self.red_mask, self.green_mask, self.blue_mask) = fields[1:17]
        ncolors = fields[19]
        if self.format != 2 or self.bits_per_pixel not in (24, 32):
            raise ValueError("unexpected xwd format %d/%d bpp" % (self.format, self.bits_per_pixel))
        start = header_size + ncolors * 12
        self.pixels = data[start:start + self.bytes_per_line * self.height]
        if len(self.pixels) < self.bytes_per_line * self.height:
            raise ValueError("truncated xwd dump")
        self.step = self.bits_per_pixel // 8

    def pixel(self, x, y):
        i = y * self.bytes_per_line + x * self.step
        if self.byte_order == 0:  # LSB first: B, G, R, X
            b, g, r = self.pixels[i], self.pixels[i + 1], self.pixels[i + 2]
        else:
            r, g, b = self.pixels[i + self.step - 3], self.pixels[i + self.step - 2], self.pixels[i + self.step - 1]
        return (r, g, b)

    def grid(self, columns=9, rows=7, margin=2):
        """Points spread edge to edge, corners included."""
        points = []
        for j in range(rows):
            y = margin + (self.height - 1 - 2 * margin) * j // (rows - 1)
            for i in range(columns):
                x = margin + (self.width - 1 - 2 * margin) * i // (columns - 1)
                points.append((x, y))
        return points


def grab(display, path=None):
    data = subprocess.run(["xwd", "-root", "-silent", "-display", display],
                          check=True, stdout=subprocess.PIPE).stdout
    if path:
        with open(path, "wb") as f:
            f.write(data)
    return Picture(data)

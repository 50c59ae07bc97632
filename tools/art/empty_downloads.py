#!/usr/bin/env python3
"""Draws the downloads page's empty-state picture: an arrow coming down into an open tray, in the accent
colour on a transparent ground, like the history page's. Pure Python (zlib only), so it runs anywhere:
    python3 tools/art/empty_downloads.py app/resources/assets/empty_states/empty-downloads.png"""
import math
import struct
import sys
import zlib

W, H, SS = 176, 136, 4          # size in px, samples per axis
ACCENT = (0xFF, 0x6A, 0x4A)


def rounded_rect(px, py, cx, cy, hw, hh, r):
    qx, qy = abs(px - cx) - hw + r, abs(py - cy) - hh + r
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def layers(px, py):
    """(alpha, colour scale) of each layer at a point, back to front."""
    out = []
    halo = math.hypot(px - 88, py - 46) - 34
    out.append((0.10 if halo < 0 else 0.0, 1.0))                       # a soft disc behind the arrow
    tray = rounded_rect(px, py, 88, 98, 50, 20, 12)
    out.append((0.14 if tray < 0 else 0.0, 1.0))                       # the tray's glass
    # The tray's outline, open at the top between the lips, where the arrow goes in.
    edge = abs(tray) < 2.5 and not (py < 84 and 64 < px < 112)
    out.append((0.85 if edge else 0.0, 1.0))
    arrow = min(segment(px, py, 88, 18, 88, 90), segment(px, py, 88, 92, 72, 76), segment(px, py, 88, 92, 104, 76))
    out.append((1.0 if arrow < 3.5 else 0.0, 1.0))
    slot = segment(px, py, 70, 106, 106, 106)                          # the file that landed
    out.append((1.0 if slot < 3 else 0.0, 0.8))
    return out


def pixel(x, y):
    acc = [0.0, 0.0, 0.0, 0.0]
    for sy in range(SS):
        for sx in range(SS):
            r = g = b = a = 0.0
            for alpha, scale in layers(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                if alpha <= 0:
                    continue
                c = [channel * scale for channel in ACCENT]
                r, g, b = (c[0] * alpha + r * (1 - alpha), c[1] * alpha + g * (1 - alpha), c[2] * alpha + b * (1 - alpha))
                a = alpha + a * (1 - alpha)
            acc = [acc[0] + r, acc[1] + g, acc[2] + b, acc[3] + a]
    n = SS * SS
    a = acc[3] / n
    if a <= 0:
        return b"\0\0\0\0"
    # Colours were blended premultiplied; the file holds them straight.
    return bytes([min(255, int(acc[i] / n / a + 0.5)) for i in range(3)] + [int(a * 255 + 0.5)])


def main(path):
    rows = b"".join(b"\0" + b"".join(pixel(x, y) for x in range(W)) for y in range(H))
    chunk = lambda kind, data: struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main(sys.argv[1])

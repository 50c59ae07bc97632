#!/usr/bin/env python3
"""Draws the history page's empty-state picture: a screen with a clock whose arrow runs back, in the
accent colour on a transparent ground. Pure Python (zlib only), so it runs anywhere:
    python3 tools/art/empty_history.py app/resources/assets/empty_states/empty-history.png"""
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


def arc(px, py, cx, cy, r, start, end):
    """Distance to a circle's arc between two angles (degrees, counter-clockwise from +x, y up)."""
    a = math.degrees(math.atan2(cy - py, px - cx)) % 360
    if (a - start) % 360 <= (end - start) % 360:
        return abs(math.hypot(px - cx, py - cy) - r)
    ends = [(cx + r * math.cos(math.radians(e)), cy - r * math.sin(math.radians(e))) for e in (start, end)]
    return min(math.hypot(px - x, py - y) for x, y in ends)


def layers(px, py):
    """(alpha, colour scale) of each layer at a point, back to front."""
    out = []
    body = rounded_rect(px, py, 88, 58, 70, 46, 12)
    out.append((0.14 if body < 0 else 0.0, 1.0))                      # the screen's glass
    out.append((0.85 if abs(body) < 2.5 else 0.0, 1.0))               # its frame
    stand = min(segment(px, py, 70, 120, 106, 120), segment(px, py, 88, 106, 88, 120))
    out.append((0.85 if stand < 2.5 else 0.0, 1.0))
    clock = arc(px, py, 88, 58, 26, 120, 420 - 40)                    # open where the arrow starts
    out.append((1.0 if clock < 3 else 0.0, 1.0))
    tip = (88 + 26 * math.cos(math.radians(120)), 58 - 26 * math.sin(math.radians(120)))
    head = min(segment(px, py, tip[0], tip[1], tip[0] - 9, tip[1] - 3),
               segment(px, py, tip[0], tip[1], tip[0] + 1, tip[1] + 9))
    out.append((1.0 if head < 3 else 0.0, 1.0))
    hands = min(segment(px, py, 88, 58, 88, 42), segment(px, py, 88, 58, 100, 66))
    out.append((1.0 if hands < 3 else 0.0, 0.8))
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

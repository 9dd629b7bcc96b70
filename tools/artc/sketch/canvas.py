"""Pixel canvas and drawing primitives used to draft the game's pixel maps."""

import math
import random

RB_LEVELS = [0, 85, 128, 170, 213, 255]
G_LEVELS = [0, 43, 85, 128, 170, 213, 255]
GREYS = {63: 251, 107: 252, 149: 253, 195: 254}


def entry(r, g, b):
    """The sprite colour-table entry of an exact colour; fails for colours not in it."""
    if r == g == b and r in GREYS:
        return GREYS[r]
    if (r, g, b) == (255, 255, 255):
        return 255
    i = RB_LEVELS.index(r) + 6 * G_LEVELS.index(g) + 42 * RB_LEVELS.index(b)
    assert i <= 250, (r, g, b)
    return i


def sprite_rgb(i):
    if i == 255:
        return (255, 255, 255)
    for grey, e in GREYS.items():
        if e == i:
            return (grey, grey, grey)
    return (RB_LEVELS[i % 6], G_LEVELS[(i // 6) % 7], RB_LEVELS[i // 42])


STANDARD = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
            (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
            (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[None] * w for _ in range(h)]

    def inside(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h

    def get(self, x, y):
        return self.px[y][x] if self.inside(x, y) else None

    def set(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if self.inside(x, y) and c is not None:
            self.px[y][x] = c

    def blob(self, cx, cy, rx, ry, colour, angle=0.0):
        """Fills a (rotated) ellipse; colour is an entry or a function (u, v) -> entry,
        with u, v the position inside the ellipse in -1..1."""
        ca, sa = math.cos(angle), math.sin(angle)
        reach = int(max(rx, ry)) + 2
        # Pulled in slightly on larger blobs so their outline has no one-pixel nubs.
        limit = 1.0 - 0.4 / max(rx, ry) if max(rx, ry) >= 2 else 1.0
        for y in range(int(cy) - reach, int(cy) + reach + 1):
            for x in range(int(cx) - reach, int(cx) + reach + 1):
                dx, dy = x + 0.5 - cx - 0.5, y + 0.5 - cy - 0.5
                u = (dx * ca + dy * sa) / rx
                v = (-dx * sa + dy * ca) / ry
                if u * u + v * v <= limit:
                    self.set(x, y, colour(u, v) if callable(colour) else colour)

    def line(self, x0, y0, x1, y1, colour):
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(steps + 1):
            t = i / steps
            self.set(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, colour)

    def polyline(self, points, colour):
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            self.line(x0, y0, x1, y1, colour)

    def rim(self, colour, of=None):
        """Colours the empty pixels that touch a figure pixel (of the given set, if any)."""
        marks = []
        for y in range(self.h):
            for x in range(self.w):
                if self.px[y][x] is not None:
                    continue
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    n = self.get(x + dx, y + dy)
                    if n is not None and (of is None or n in of):
                        marks.append((x, y))
                        break
        for x, y in marks:
            self.px[y][x] = colour

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                if other.px[y][x] is not None:
                    self.set(x + ox, y + oy, other.px[y][x])

    def mirror_left_to_right(self, cx):
        """Copies the half left of column cx onto the right, for symmetric figures."""
        for y in range(self.h):
            for x in range(cx):
                tx = 2 * cx - x
                if self.inside(tx, y):
                    self.px[y][tx] = self.px[y][x]

    def mirror_halves(self):
        """Copies the left half onto the right half, mirrored about the middle line."""
        for y in range(self.h):
            for x in range(self.w // 2):
                self.px[y][self.w - 1 - x] = self.px[y][x]

    def pixels(self):
        return [(x, y, self.px[y][x]) for y in range(self.h) for x in range(self.w)
                if self.px[y][x] is not None]


def seeded(seed):
    return random.Random(seed)

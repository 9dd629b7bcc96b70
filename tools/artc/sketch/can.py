"""The player's can of insecticide, the can-fade strip and the spray and poof clouds."""

import math

from canvas import Canvas, seeded
from palette import *

SKULL = [
    "..WWWWW..",
    ".WWWWWWWW",
    "WWWWWWWWW",
    "WKKWWWKKW",
    "WKKKWKKKW",
    "WWWWKWWWW",
    ".WWWWWWW.",
    "..WKWKW..",
    "..WWWWW..",
]
BONES = [
    "WW.......WW",
    "WWW.....WWW",
    "..WWW.WWW..",
    "....WWW....",
    "..WWW.WWW..",
    "WWW.....WWW",
    "WW.......WW",
]


def cylinder(t, light, base, mid, dark, edge):
    """Shade of a column of a cylinder lit from the left, t from 0 (left) to 1 (right)."""
    if t < 0.08:
        return mid
    if t < 0.32:
        return light
    if t < 0.62:
        return base
    if t < 0.84:
        return mid
    return dark if t < 0.95 else edge


def draw_can(c, cx):
    """Draws the can on canvas c with its centre column at cx; rows 0..59."""
    left, right = cx - 11, cx + 11           # body columns
    # Nozzle: spout and actuator button.
    for y in range(1, 4):
        for x in range(cx - 1, cx + 2):
            c.set(x, y, GREY2 if x == cx + 1 else GREY3)
    c.set(cx, 0 + 1, BLACK)
    for y in range(4, 8):
        for x in range(cx - 3, cx + 4):
            t = (x - (cx - 3)) / 6
            c.set(x, y, cylinder(t, WHITE, GREY4, GREY3, GREY2, GREY1))
    # Cap: a dome widening to the shoulder.
    for y in range(8, 15):
        half = min(8, 4 + (y - 8) * 2)
        for x in range(cx - half, cx + half + 1):
            t = (x - (cx - half)) / (2 * half)
            c.set(x, y, cylinder(t, WHITE, GREY4, GREY3, GREY2, GREY1))
    for x in range(cx - 8, cx + 9):
        c.set(x, 14, GREY2 if x < cx + 6 else GREY1)
    # Shoulder ring.
    for y in range(15, 17):
        for x in range(left + 1, right):
            t = (x - left) / (right - left)
            c.set(x, y, cylinder(t, GREY4, GREY3, GREY2, GREY1, GREY1))
    # Red body.
    for y in range(17, 57):
        for x in range(left, right + 1):
            t = (x - left) / (right - left)
            c.set(x, y, cylinder(t, RED_LIGHT, RED_BRIGHT, RED, RED_MID, RED_DARK))
    for x in range(left, right + 1):
        c.set(x, 17, RED_MID if x > left else RED_DARK)
    # Label band with the black panel.
    for y in range(24, 48):
        for x in range(left, right + 1):
            t = (x - left) / (right - left)
            c.set(x, y, cylinder(t, WHITE, WHITE, GREY4, GREY3, GREY2))
    for x in range(left, right + 1):
        c.set(x, 24, RED_DARK)
        c.set(x, 47, RED_DARK)
    for y in range(26, 46):
        for x in range(cx - 6, cx + 7):
            c.set(x, y, BLACK)
    stamp(c, SKULL, cx - 4, 27, GREY4)
    stamp(c, BONES, cx - 5, 37, GREY4)
    # Bottom rim.
    for y in range(57, 59):
        for x in range(left + (1 if y == 58 else 0), right + (0 if y == 58 else 1)):
            t = (x - left) / (right - left)
            c.set(x, y, cylinder(t, GREY4, GREY3, GREY2, GREY1, GREY1))


def stamp(c, rows, ox, oy, shade):
    """White glyph pixels; those at the right end of a stretch take a shade for depth."""
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch == "W":
                right_edge = x + 1 >= len(row) or row[x + 1] != "W"
                c.set(ox + x, oy + y, shade if right_edge and x > len(row) // 2 else WHITE)
            elif ch == "K":
                c.set(ox + x, oy + y, BLACK)


def can_picture():
    c = Canvas(33, 60)
    draw_can(c, 20)
    return [c]


def canfade_frames():
    whole = Canvas(60, 60)
    draw_can(whole, 30)
    rnd = seeded(7)
    frames = []
    # Share of the can's pixels left, how far they drift out from the middle, scatter.
    for keep, spread, jitter in ((0.9, 0.0, 0.0), (0.55, 0.12, 1.0), (0.3, 0.3, 2.0),
                                 (0.12, 0.55, 3.0)):
        f = Canvas(60, 60)
        for x, y, colour in whole.pixels():
            if rnd.random() >= keep:
                continue
            dx = (x - 30) * spread + rnd.uniform(-jitter, jitter)
            dy = (y - 30) * spread * 0.6 + rnd.uniform(-jitter, jitter) + spread * 6
            f.set(x + dx, y + dy, colour)
        frames.append(f)
    return frames


def cloud_shade(light, base, shade, dark):
    def colour(u, v):
        lum = -0.55 * u - 0.75 * v
        r2 = u * u + v * v
        if r2 > 0.8 and lum < -0.1:
            return dark
        if lum > 0.35:
            return light
        if lum > -0.25:
            return base
        return shade
    return colour


def cloud(c, puffs, palette):
    """Overlapping round puffs (x, y, r), drawn back to front."""
    for x, y, r in puffs:
        c.blob(x, y, r, r, cloud_shade(*palette))


WHITE_CLOUD = (WHITE, WHITE, GREY4, GREY3)
MIST_CLOUD = (WHITE, MIST, GREY4, GREY3)


def spray_frames():
    frames = []
    jet = Canvas(40, 40)
    for y in range(6, 40):
        width = 0 if y > 30 else 1
        for x in range(20 - width, 21 + width):
            jet.set(x, y, WHITE if x == 20 else MIST)
        if y > 30:
            jet.set(20, y, MIST if y % 2 else WHITE)
    cloud(jet, [(20, 6, 2.5), (19, 9, 2)], MIST_CLOUD)
    for x, y in ((17, 12), (23, 15), (18, 20), (22, 8), (16, 7), (24, 11)):
        jet.set(x, y, MIST)
    frames.append(jet)
    small = Canvas(40, 40)
    cloud(small, [(20, 23, 4), (17, 19, 4), (23, 18, 4.5), (20, 15, 4)], MIST_CLOUD)
    for x, y in ((20, 30), (20, 32), (19, 34), (13, 16), (27, 13)):
        small.set(x, y, MIST)
    frames.append(small)
    big_a = Canvas(40, 40)
    cloud(big_a, [(13, 24, 6), (27, 23, 6), (20, 26, 6), (15, 15, 6.5), (25, 14, 6.5),
                  (20, 19, 7), (20, 9, 5)], MIST_CLOUD)
    for x, y in ((5, 14), (34, 19), (9, 5), (31, 6), (20, 35), (6, 28)):
        big_a.blob(x, y, 1.2, 1.2, MIST)
    frames.append(big_a)
    big_b = Canvas(40, 40)
    cloud(big_b, [(12, 20, 6), (28, 19, 6), (20, 27, 6.5), (16, 12, 6), (24, 11, 6),
                  (20, 19, 7.5), (9, 28, 3.5), (31, 28, 3.5)], MIST_CLOUD)
    for x, y in ((4, 10), (35, 12), (14, 3), (27, 3), (3, 21), (36, 25)):
        big_b.blob(x, y, 1.2, 1.2, MIST)
    frames.append(big_b)
    return frames


def poof_frames():
    frames = []
    for puffs in ([(20, 20, 4), (17, 18, 3), (23, 19, 3)],
                  [(20, 21, 7), (14, 18, 5), (26, 17, 5), (19, 13, 5), (23, 25, 4)],
                  [(20, 20, 9), (11, 19, 7), (29, 18, 7), (15, 10, 6), (26, 10, 6),
                   (13, 28, 6), (27, 28, 6), (20, 31, 5)]):
        f = Canvas(40, 40)
        cloud(f, puffs, WHITE_CLOUD)
        frames.append(f)
    drops = Canvas(40, 40)
    rnd = seeded(11)
    for k in range(14):
        a = k * 2 * math.pi / 14 + rnd.uniform(-0.15, 0.15)
        d = rnd.uniform(11, 17)
        x, y = 20 + d * math.cos(a), 20 + d * math.sin(a)
        r = rnd.uniform(1.2, 2.4)
        drops.blob(x, y, r, r, cloud_shade(*WHITE_CLOUD))
    for x, y in ((20, 20), (17, 22), (23, 18), (19, 17), (22, 23)):
        drops.set(x, y, GREY3)
    frames.append(drops)
    return frames


def stinger_picture():
    c = Canvas(10, 20)
    # Barbed base, then a spike tapering to a point at the bottom.
    for y in range(1, 19):
        half = 2.6 * (1 - (y - 1) / 18) + 0.3
        for x in range(0, 10):
            d = x - 4
            if abs(d) <= half:
                c.set(x, y, GREY4 if d < -0.5 else (WHITE if d < 0.5 else GREY2))
    for x in range(1, 8):
        c.set(x, 1, GREY3 if x < 6 else GREY2)
    c.set(4, 18, GREY3)
    return [c]

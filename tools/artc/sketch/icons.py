"""The program icon: a striped bee with white wings on blue, in the 16 standard colours."""

import math

from canvas import Canvas
from palette import *


def main_icon():
    c = Canvas(32, 32)
    for y in range(32):
        for x in range(32):
            c.set(x, y, STD_BLUE)
    cx = 15.5
    # Wings, raised and spread, behind the body.
    for side in (-1, 1):
        wx, wy = cx + side * 8, 9
        c.blob(wx, wy, 8, 4.5,
               lambda u, v: STD_SILVER if u * u + v * v > 0.7 else STD_WHITE,
               side * -0.55)
        c.blob(cx + side * 7, 16, 5, 3,
               lambda u, v: STD_SILVER if u * u + v * v > 0.6 else STD_WHITE,
               side * 0.35)
    # Legs.
    for side in (-1, 1):
        for dy, reach in ((13, 6), (15, 7), (17, 6)):
            c.polyline([(cx + side * 2, dy), (cx + side * reach, dy + 2),
                        (cx + side * (reach + 1), dy + 4)], STD_BLACK)

    def abdomen(u, v):
        band = math.fmod(v + 1.0, 0.5) < 0.22 and v > -0.7
        if band:
            return STD_BLACK
        return STD_OLIVE if abs(u) > 0.75 or u * u + v * v > 0.85 else STD_YELLOW
    c.blob(cx, 22, 6.5, 8.5, abdomen)
    c.set(cx, 31, STD_BLACK)
    c.set(cx + 0.5, 31, STD_BLACK)
    c.blob(cx, 13.5, 4.5, 4, lambda u, v: STD_GREY if (u < -0.2 and v < -0.1) else STD_BLACK)
    c.blob(cx, 7.5, 3.5, 3, STD_BLACK)
    for side in (-1, 1):
        c.blob(cx + side * 2, 7.5, 1.3, 1.8, STD_GREY)
        c.set(cx + side * 2 - 0.5, 6.5, STD_WHITE)
        c.polyline([(cx + side * 1, 5), (cx + side * 3, 2), (cx + side * 5, 1)], STD_BLACK)
    c.mirror_halves()
    return [c]

"""The six kinds of bee, seen from above with the head up, in two wing positions."""

import math
from dataclasses import dataclass, field

from canvas import Canvas
from palette import *


@dataclass
class BodyColours:
    light: int
    base: int
    shade: int
    rim: int


@dataclass
class Kind:
    size: tuple            # frame width, height
    centre: tuple          # the bee's position inside its frame
    head: tuple            # rx, ry
    thorax: tuple          # rx, ry
    abdomen: tuple         # rx, ry
    body: BodyColours      # abdomen ground colour
    stripe: BodyColours    # abdomen bands
    thorax_colours: BodyColours
    head_colours: BodyColours
    bands: float           # band period along the abdomen, in ellipse units
    wing: tuple            # half length, half width
    wing_colours: tuple    # fill, light, vein
    leg_length: float = 4.0
    leg_colour: int = GREY2
    antenna: float = 3.0
    waist: float = 0.0     # gap between thorax and abdomen (wasps)
    pointed: bool = False  # abdomen narrowing to a tip
    fuzz: bool = True
    wing_spread: tuple = (0.2, 1.0)  # wing angle from the side, frame 0 and frame 1
    wing_fore: tuple = (1.0, 0.72)      # foreshortening of the wing length per frame


def body_shade(colours, bands=None, stripe=None, phase=0.0, pointed=False):
    def colour(u, v):
        if pointed and abs(u) > 1.0 - max(0.0, v) * 0.9:
            return None
        pick = colours
        if bands and stripe and math.fmod(v + 1.0 + phase, bands) < bands * 0.45 and v > -0.75:
            pick = stripe
        lum = -0.5 * u - 0.45 * v
        r2 = u * u + v * v
        if r2 > 0.82:
            return pick.rim
        if lum > 0.35 and r2 < 0.6:
            return pick.light
        if lum < -0.3 or u > 0.55:
            return pick.shade
        return pick.base
    return colour


def draw_wing(c, root_x, root_y, side, kind, frame):
    half_len, half_wid = kind.wing
    half_len *= kind.wing_fore[frame]
    angle = kind.wing_spread[frame]            # 0 = straight out, up to ~1 = swept back
    # Keep the wing tip a pixel inside the frame.
    room = (root_x if side < 0 else c.w - 1 - root_x) - 1
    half_len = min(half_len, room / (2 * math.cos(angle)))
    dx, dy = side * math.cos(angle), -math.sin(angle) * 0.35 + math.sin(angle) * 0.9
    cx, cy = root_x + dx * half_len, root_y + dy * half_len
    rot = math.atan2(dy, dx)
    fill, light, vein = kind.wing_colours

    def colour(u, v):
        r2 = u * u + v * v
        if r2 > 0.78:
            return vein
        if abs(v + 0.15) < 0.12 and u * side * math.copysign(1, dx) > -0.6:
            return vein
        if v < -0.35 and u * math.copysign(1, dx) > -0.2:
            return light
        return fill
    c.blob(cx, cy, half_len, half_wid, colour, rot)
    # A small hind wing under the fore wing.
    hx, hy = root_x + side * half_len * 0.55 * math.cos(angle + 0.5), \
        root_y + half_len * 0.55 * (math.sin(angle + 0.5) * 0.9) + 1
    c.blob(hx, hy, half_len * 0.55, half_wid * 0.7,
           lambda u, v: vein if u * u + v * v > 0.75 else fill,
           math.atan2(hy - root_y, hx - root_x))


def draw_leg(c, x, y, side, reach, bend, colour):
    knee = (x + side * reach * 0.6, y + bend * 0.4)
    foot = (x + side * reach, y + bend)
    c.polyline([(x, y), knee, foot], colour)


def draw_bee(kind, frame):
    w, h = kind.size
    cx, cy = kind.centre
    c = Canvas(w, h)
    hrx, hry = kind.head
    trx, try_ = kind.thorax
    arx, ary = kind.abdomen
    # Stack from the top: head, thorax, abdomen, centred vertically on the bee's position.
    length = 2 * hry + 2 * try_ + 2 * ary + kind.waist - 2
    top = cy - length / 2
    head_y = top + hry
    thorax_y = head_y + hry + try_ - 1
    abdomen_y = thorax_y + try_ + kind.waist + ary - 1
    # Legs first: under everything.
    for i, (dy, bend) in enumerate(((-try_ * 0.5, -kind.leg_length * 0.8),
                                    (0, kind.leg_length * 0.3),
                                    (try_ * 0.5, kind.leg_length * 1.1))):
        reach = trx + kind.leg_length * (0.8 + 0.25 * i)
        for side in (-1, 1):
            draw_leg(c, cx + side * (trx - 1), thorax_y + dy, side, reach, bend, kind.leg_colour)
    # Wings behind the body.
    for side in (-1, 1):
        draw_wing(c, cx + side * (trx - 1), thorax_y - try_ * 0.3, side, kind, frame)
    # Antennae.
    for side in (-1, 1):
        a = kind.antenna
        c.polyline([(cx + side * 1, head_y - hry + 1), (cx + side * (1 + a * 0.4), head_y - hry - a * 0.6),
                    (cx + side * (1 + a), head_y - hry - a * 0.7)], kind.leg_colour)
    if kind.waist > 0:
        for y in range(int(thorax_y + try_ - 1), int(abdomen_y - ary + 2)):
            c.set(cx, y, kind.thorax_colours.shade)
            c.set(cx - 1, y, kind.thorax_colours.base)
    c.blob(cx, abdomen_y, arx, ary,
           body_shade(kind.body, kind.bands, kind.stripe, pointed=kind.pointed))
    # Stinger tip.
    tip = abdomen_y + ary
    c.set(cx, tip, GREY3)
    c.set(cx, tip + 1, GREY2)
    c.blob(cx, thorax_y, trx, try_, body_shade(kind.thorax_colours))
    if kind.fuzz:
        for y in range(int(thorax_y - try_) + 1, int(thorax_y + try_)):
            for x in range(int(cx - trx) + 1, int(cx + trx)):
                if (3 * x + 5 * y) % 7 == 0 and c.get(x, y) == kind.thorax_colours.base:
                    c.set(x, y, kind.thorax_colours.light)
    c.blob(cx, head_y, hrx, hry, body_shade(kind.head_colours))
    draw_eyes(c, cx, head_y, hrx, hry)
    if kind.pointed:
        # Wasp markings: a yellow spot each side of the thorax.
        for side in (-1, 1):
            c.blob(cx + side * trx * 0.45, thorax_y + 0.5, 1.2, 2.2, kind.body.base)
    return c


def draw_eyes(c, cx, hy, hrx, hry):
    ex = max(1.0, hrx * 0.55)
    er = max(1.0, hrx * 0.42)
    for side in (-1, 1):
        c.blob(cx + side * ex, hy, er, hry * 0.75,
               lambda u, v: BLACK if u * u + v * v > 0.5 else EYE)
        c.set(cx + side * ex - 0.5, hy - hry * 0.3, WHITE)


YELLOW_BODY = BodyColours(YELLOW_LIGHT, YELLOW, YELLOW_SHADE, OCHRE)
BLACK_BAND = BodyColours(GREY2, GREY1, BLACK, BLACK)
CLEAR_WINGS = (WING, WING_LIGHT, WING_VEIN)
PALE_WINGS = (WING_LIGHT, WHITE, WING)

KINDS = [
    Kind(size=(39, 27), centre=(20, 14), head=(3, 3), thorax=(4.5, 4), abdomen=(6, 6.5),
         body=YELLOW_BODY, stripe=BLACK_BAND,
         thorax_colours=BodyColours(YELLOW_SHADE, BROWN, BROWN_DARK, BROWN_DARK),
         head_colours=BodyColours(GREY2, GREY1, BLACK, BLACK), bands=0.62,
         wing=(8, 3.5), wing_colours=CLEAR_WINGS, leg_length=3, antenna=2.5),
    Kind(size=(50, 30), centre=(25, 15), head=(3.5, 3), thorax=(5, 4.5), abdomen=(7, 7),
         body=BodyColours(ORANGE_LIGHT, ORANGE, ORANGE_SHADE, BROWN),
         stripe=BodyColours(BROWN, BROWN_DARK, BLACK, BLACK),
         thorax_colours=BodyColours(ORANGE_LIGHT, ORANGE_SHADE, BROWN, BROWN_DARK),
         head_colours=BodyColours(BROWN, BROWN_DARK, BLACK, BLACK), bands=0.6,
         wing=(12, 5.5), wing_colours=PALE_WINGS, leg_length=3.5, antenna=3),
    Kind(size=(42, 29), centre=(21, 14), head=(3, 3), thorax=(4.5, 4), abdomen=(5.5, 7.5),
         body=BodyColours(RED_LIGHT, RED_BRIGHT, RED, RED_DARK),
         stripe=BodyColours(RED, RED_MID, RED_DARK, MAROON_DARK),
         thorax_colours=BodyColours(RED_LIGHT, RED_MID, RED_DARK, MAROON_DARK),
         head_colours=BodyColours(RED_MID, RED_DARK, MAROON_DARK, MAROON_DARK), bands=0.7,
         wing=(12, 2.2), wing_colours=CLEAR_WINGS, leg_length=4, antenna=3.5,
         wing_spread=(0.15, 0.75)),
    Kind(size=(60, 41), centre=(30, 20), head=(4.5, 4), thorax=(6.5, 6), abdomen=(8, 11),
         body=BodyColours(GREEN_LIGHT, GREEN, GREEN_DARK, GREEN_DEEP),
         stripe=BodyColours(YELLOW_LIGHT, YELLOW, YELLOW_SHADE, OCHRE),
         thorax_colours=BodyColours(YELLOW, GREEN_DARK, GREEN_DEEP, GREEN_DEEP),
         head_colours=BodyColours(GREEN, GREEN_DARK, GREEN_DEEP, GREEN_DEEP), bands=0.44,
         wing=(13.5, 5.5), wing_colours=CLEAR_WINGS, leg_length=5, antenna=4.5),
    Kind(size=(59, 42), centre=(30, 21), head=(4.5, 4), thorax=(7, 6), abdomen=(11, 10.5),
         body=BodyColours(ORANGE_LIGHT, ORANGE, ORANGE_SHADE, BROWN),
         stripe=BodyColours(GREEN, GREEN_DARK, GREEN_DEEP, GREEN_DEEP),
         thorax_colours=BodyColours(ORANGE_LIGHT, ORANGE_SHADE, BROWN, BROWN_DARK),
         head_colours=BodyColours(GREEN, GREEN_DARK, GREEN_DEEP, GREEN_DEEP), bands=0.62,
         wing=(13, 7), wing_colours=CLEAR_WINGS, leg_length=5, antenna=4),
    Kind(size=(59, 52), centre=(30, 26), head=(5, 4.5), thorax=(6.5, 6), abdomen=(8, 14),
         body=BodyColours(YELLOW_LIGHT, YELLOW_PURE, YELLOW, OCHRE),
         stripe=BodyColours(GREY2, GREY1, BLACK, BLACK),
         thorax_colours=BodyColours(GREY2, GREY1, BLACK, BLACK),
         head_colours=BodyColours(YELLOW_LIGHT, YELLOW_PURE, YELLOW_SHADE, OCHRE), bands=0.42,
         wing=(16, 4), wing_colours=(AMBER_WING, WHITE, AMBER_VEIN), leg_length=10,
         antenna=6, waist=3, pointed=True, fuzz=False, wing_spread=(0.35, 0.95)),
]


def bee_frames(n):
    return [draw_bee(KINDS[n], 0), draw_bee(KINDS[n], 1)]

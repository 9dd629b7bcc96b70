"""The colours the game's art is drawn in, each with its map character and a description."""

from canvas import entry

MAGENTA = 215
BLACK = entry(0, 0, 0)
WHITE = 255
GREY1, GREY2, GREY3, GREY4 = 251, 252, 253, 254  # 63, 107, 149, 195

YELLOW = entry(255, 213, 0)
YELLOW_LIGHT = entry(255, 255, 128)
YELLOW_PURE = entry(255, 255, 0)
YELLOW_SHADE = entry(213, 170, 0)
OCHRE = entry(170, 128, 0)
ORANGE = entry(255, 128, 0)
ORANGE_LIGHT = entry(255, 170, 85)
ORANGE_SHADE = entry(213, 85, 0)
BROWN_DARK = entry(85, 43, 0)
BROWN = entry(128, 85, 0)
RED = entry(213, 0, 0)
RED_BRIGHT = entry(255, 0, 0)
RED_LIGHT = entry(255, 85, 85)
RED_MID = entry(170, 0, 0)
RED_DARK = entry(128, 0, 0)
MAROON_DARK = entry(85, 0, 0)
GREEN_DARK = entry(0, 85, 0)
GREEN = entry(0, 128, 0)
GREEN_DEEP = entry(0, 43, 0)
GREEN_LIGHT = entry(85, 170, 85)
WING_LIGHT = entry(213, 255, 255)
WING = entry(170, 213, 255)
WING_VEIN = entry(128, 170, 213)
MIST = entry(213, 213, 255)
AMBER_WING = entry(255, 213, 170)
AMBER_VEIN = entry(213, 170, 85)
EYE = entry(85, 0, 85)

LEGEND = {
    MAGENTA: (".", "background (255,0,255), transparent"),
    BLACK: ("K", "black (0,0,0)"),
    WHITE: ("W", "white (255,255,255)"),
    GREY1: ("1", "grey (63,63,63)"),
    GREY2: ("2", "grey (107,107,107)"),
    GREY3: ("3", "grey (149,149,149)"),
    GREY4: ("4", "grey (195,195,195)"),
    YELLOW: ("Y", "yellow (255,213,0)"),
    YELLOW_LIGHT: ("L", "light yellow (255,255,128)"),
    YELLOW_PURE: ("U", "bright yellow (255,255,0)"),
    YELLOW_SHADE: ("y", "shaded yellow (213,170,0)"),
    OCHRE: ("u", "ochre (170,128,0)"),
    ORANGE: ("O", "orange (255,128,0)"),
    ORANGE_LIGHT: ("P", "light orange (255,170,85)"),
    ORANGE_SHADE: ("o", "shaded orange (213,85,0)"),
    BROWN_DARK: ("B", "dark brown (85,43,0)"),
    BROWN: ("b", "brown (128,85,0)"),
    RED: ("R", "red (213,0,0)"),
    RED_BRIGHT: ("T", "bright red (255,0,0)"),
    RED_LIGHT: ("S", "light red (255,85,85)"),
    RED_MID: ("Q", "mid red (170,0,0)"),
    RED_DARK: ("r", "dark red (128,0,0)"),
    MAROON_DARK: ("m", "deep maroon (85,0,0)"),
    GREEN_DARK: ("g", "dark green (0,85,0)"),
    GREEN: ("G", "green (0,128,0)"),
    GREEN_DEEP: ("h", "deep green (0,43,0)"),
    GREEN_LIGHT: ("J", "light green (85,170,85)"),
    WING_LIGHT: ("w", "pale wing (213,255,255)"),
    WING: ("v", "wing (170,213,255)"),
    WING_VEIN: ("V", "wing vein (128,170,213)"),
    MIST: ("M", "mist (213,213,255)"),
    AMBER_WING: ("a", "amber wing (255,213,170)"),
    AMBER_VEIN: ("A", "amber wing vein (213,170,85)"),
    EYE: ("e", "eye (85,0,85)"),
}

# The 16 standard colours of the icons.
STD_BLACK, STD_MAROON, STD_GREEN, STD_OLIVE, STD_NAVY, STD_PURPLE, STD_TEAL, STD_SILVER = range(8)
STD_GREY, STD_RED, STD_LIME, STD_YELLOW, STD_BLUE, STD_FUCHSIA, STD_AQUA, STD_WHITE = range(8, 16)

ICON_LEGEND = {
    STD_BLACK: ("K", "black"), STD_MAROON: ("m", "maroon"), STD_GREEN: ("g", "green"),
    STD_OLIVE: ("o", "olive"), STD_NAVY: ("n", "navy"), STD_PURPLE: ("p", "purple"),
    STD_TEAL: ("t", "teal"), STD_SILVER: ("s", "silver"), STD_GREY: ("G", "grey"),
    STD_RED: ("R", "red"), STD_LIME: ("l", "lime"), STD_YELLOW: ("Y", "yellow"),
    STD_BLUE: ("B", "blue"), STD_FUCHSIA: ("f", "fuchsia"), STD_AQUA: ("a", "aqua"),
    STD_WHITE: ("W", "white"),
}

"""Drafts the game's pixel maps in src/gfx/art; the maps, once written, are the source."""

import os
import sys

from bees import bee_frames
from can import can_picture, canfade_frames, poof_frames, spray_frames, stinger_picture
from mapfile import preview, write_map
from icons import main_icon
from palette import ICON_LEGEND, LEGEND, STD_BLUE

HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.normpath(os.path.join(HERE, "../../../src/gfx/art"))

PICTURES = {
    "CAN": (can_picture, "The player's can seen from the side: nozzle, grey cap, red body, "
            "label with a skull."),
    "SPRAY": (spray_frames, "A spray shot rising: thin jet, small puff, two larger puffs."),
    "STINGER": (stinger_picture, "A stinger: a grey spike pointing down."),
    "CANFADE": (canfade_frames, "The hit can dissolving into ever sparser dots."),
    "POOF": (poof_frames, "The cloud of a killed bee: growing, then breaking into drops."),
    "BEE1": (lambda: bee_frames(0), "Bee of kind 0: small, yellow and black."),
    "BEE2": (lambda: bee_frames(1), "Bee of kind 1: orange and dark stripes, large pale wings."),
    "BEE3": (lambda: bee_frames(2), "Bee of kind 2: red body, narrow wings."),
    "BEE4": (lambda: bee_frames(3), "Bee of kind 3: large, dark green and yellow."),
    "BEE5": (lambda: bee_frames(4), "Bee of kind 4: large, orange and dark green."),
    "BEE6": (lambda: bee_frames(5), "Bee of kind 5: the largest, a yellow wasp with long legs."),
}


def main(preview_dir=None):
    for name, (draw, what) in PICTURES.items():
        frames = draw()
        header = [f"{name}: {what}", "Map format: see README.md in this folder."]
        write_map(os.path.join(ART, name.lower() + ".txt"), [name], frames, LEGEND, header)
        if preview_dir:
            preview(os.path.join(preview_dir, name + ".png"), frames)
    icon = main_icon()
    header = ["MAINICON and ICON: the program icon, a striped bee with white wings on blue.",
              "Map format: see README.md in this folder."]
    write_map(os.path.join(ART, "mainicon.txt"), ["MAINICON", "ICON"], icon, ICON_LEGEND,
              header, fmt="icon16", background=STD_BLUE)
    if preview_dir:
        preview(os.path.join(preview_dir, "MAINICON.png"), icon, scale=8, icon=True,
                background=-1)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else None)

"""Writes canvases as text pixel maps and renders quick previews of them."""

import os
import subprocess

from canvas import STANDARD, sprite_rgb

BACKGROUND = 215


def write_map(path, names, frames, legend, header, fmt="strip", resolution=None,
              background=BACKGROUND):
    """frames: canvases, frame 0 first; legend: entry -> (char, description)."""
    w, h = frames[0].w, frames[0].h
    used = sorted({c for f in frames for _, _, c in f.pixels()} | {background})
    missing = [c for c in used if c not in legend]
    assert not missing, f"{names[0]}: no character for entries {missing}"
    lines = [f"# {line}" if line else "#" for line in header]
    lines += ["", "picture " + " ".join(names), f"format {fmt}", f"size {w} {h * len(frames)}",
              f"frames {len(frames)}"]
    if resolution:
        lines.append(f"resolution {resolution[0]} {resolution[1]}")
    lines.append("")
    for c in used:
        char, what = legend[c]
        lines.append(f"color {char} {c:<3}  # {what}")
    for n, frame in enumerate(frames):
        lines += ["", f"frame {n}"]
        for y in range(h):
            lines.append("".join(legend[background if frame.px[y][x] is None else
                                        frame.px[y][x]][0] for x in range(w)))
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def preview(path, frames, scale=4, icon=False, background=BACKGROUND):
    """A PNG of the frames side by side on dark grey, frame 0 leftmost."""
    w, h = frames[0].w, frames[0].h
    gap = 4
    total_w = (w * scale + gap) * len(frames) + gap
    total_h = h * scale + 2 * gap
    rows = [[(40, 40, 40)] * total_w for _ in range(total_h)]
    rgb = (lambda i: STANDARD[i]) if icon else sprite_rgb
    for n, frame in enumerate(frames):
        ox = gap + n * (w * scale + gap)
        for y in range(h):
            for x in range(w):
                c = frame.px[y][x]
                colour = (0, 0, 0) if c is None or c == background else rgb(c)
                for dy in range(scale):
                    for dx in range(scale):
                        rows[gap + y * scale + dy][ox + x * scale + dx] = colour
    ppm = path + ".ppm"
    with open(ppm, "wb") as out:
        out.write(f"P6 {total_w} {total_h} 255\n".encode())
        out.write(bytes(v for row in rows for px in row for v in px))
    subprocess.run(["convert", ppm, path], check=True)
    os.remove(ppm)

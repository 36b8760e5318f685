#!/usr/bin/env python3
"""Draws every actor's movements at a few moments into one PNG per actor, for looking at the art.

Usage: contact_sheets.py OUTPUT_FOLDER [ACTOR_NAME...]"""
import os
import sys

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # keep the source tree free of caches
sys.path.insert(0, HERE)

from fflib.posing import draw_pose  # noqa: E402
from fflib.build import ArtTree  # noqa: E402

CELL = 150
SAMPLES = 5


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    tree = ArtTree(os.path.join(os.path.dirname(os.path.dirname(HERE)), "art"))
    for act in tree.actors():
        if len(argv) > 2 and act.name not in argv[2:]:
            continue
        pal = tree.palette(act.palette, act.colours)
        images = {p: tree.draw(act.parts[p]["svg"], pal, act.parts[p].get("bites", 0)) for p in act.parts}
        zoom = act.raw.get("preview_zoom", 1.0)
        rows = len(act.movements)
        sheet = Image.new("RGBA", (160 + CELL * SAMPLES, CELL * rows), (120, 170, 110, 255))
        pen = ImageDraw.Draw(sheet)
        for r, mv in enumerate(act.movements):
            pen.text((6, r * CELL + CELL // 2), f"{r} {mv['name']}", fill=(0, 0, 0, 255))
            for s in range(SAMPLES):
                f = mv["frames"] * s / (SAMPLES - 1) if SAMPLES > 1 else 0
                cell = draw_pose(act, images, mv, f, zoom, (CELL, CELL))
                sheet.alpha_composite(cell, (160 + s * CELL, r * CELL))
            pen.line((0, r * CELL, sheet.width, r * CELL), fill=(80, 110, 70, 255))
        sheet.save(os.path.join(out, act.name + ".png"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

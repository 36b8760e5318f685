#!/usr/bin/env python3
"""Builds the HUD and dialog pictures and UI files from art/ui into an output folder.

Usage: build_ui.py OUTPUT_FOLDER"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from fflib.raster import ArtError  # noqa: E402
from ui_files import UiError, build_screens  # noqa: E402
from ui_pictures import PictureMaker  # noqa: E402


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    out = os.path.abspath(argv[1])
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    try:
        sizes = PictureMaker(os.path.join(root, "art")).build(out)
        build_screens(os.path.join(root, "art", "ui"), out, sizes, [out, os.path.join(root, "assets")])
    except (ArtError, UiError) as e:
        print(f"build_ui: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

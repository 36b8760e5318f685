#!/usr/bin/env python3
"""Builds the HUD and dialog pictures and UI files from art/ui into an output folder.

Usage: build_ui.py OUTPUT_FOLDER"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from fflib.raster import ArtError  # noqa: E402
from ui_files import UiError, build_screens  # noqa: E402
from ui_pictures import PictureMaker  # noqa: E402
from lang_texts import load_table  # noqa: E402


def language_tables(folder):
    """{language: table} of every text table under art/lang (Chinese, the base, has none)."""
    tables = {}
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if name.endswith(".json"):
            tables[name[:-5]] = load_table(os.path.join(folder, name))
    return tables


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    out = os.path.abspath(argv[1])
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    try:
        tables = language_tables(os.path.join(root, "art", "lang"))
        sizes = PictureMaker(os.path.join(root, "art")).build(out, tables)
        build_screens(os.path.join(root, "art", "ui"), out, sizes, [out, os.path.join(root, "assets")], tables)
    except (ArtError, UiError, ValueError) as e:
        print(f"build_ui: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

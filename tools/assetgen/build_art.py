#!/usr/bin/env python3
"""Generates the actors' sheets and animations, the plain sheets and the pictures from art/.

Usage: build_art.py OUTPUT_FOLDER"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # keep the source tree free of caches
sys.path.insert(0, HERE)

try:
    from fflib import exportjson  # noqa: E402
    from fflib.build import ArtTree, build_actor, build_pictures, build_sheets  # noqa: E402
    from fflib.raster import ArtError  # noqa: E402
except ImportError as e:
    sys.exit(f"build_art: {e}; install python3-pil (tools/install-deps.sh) and run Debian's python3")


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    out = argv[1]
    art = os.path.join(os.path.dirname(os.path.dirname(HERE)), "art")
    try:
        tree = ArtTree(art)
        for act in tree.actors():
            build_actor(tree, act, out, exportjson.write)
        build_sheets(tree, out)
        build_pictures(tree, out)
    except ArtError as e:
        print(f"build_art: {e}", file=sys.stderr)
        return 1
    except (KeyError, TypeError, ValueError, IndexError) as e:
        # A shape the checks above do not know yet; still one line, never a traceback.
        print(f"build_art: malformed art source: {type(e).__name__}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

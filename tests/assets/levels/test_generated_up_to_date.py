#!/usr/bin/env python3
"""The committed maps, tile sets, resource lists and sounds are exactly what the generators make
from art/levels and art/sounds; lists every file that differs or is missing."""

import filecmp
import os
import subprocess
import sys
import tempfile

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
TOOLS = os.path.join(REPO, "tools", "assetgen")
ASSETS = os.path.join(REPO, "assets")


def main():
    with tempfile.TemporaryDirectory(prefix="flyfeast-regen-") as out:
        for script in ("build_levels.py", "build_sounds.py"):
            subprocess.run([sys.executable, os.path.join(TOOLS, script), out], check=True)
        differ = []
        count = 0
        for base, _dirs, files in os.walk(out):
            for name in files:
                fresh = os.path.join(base, name)
                rel = os.path.relpath(fresh, out)
                committed = os.path.join(ASSETS, rel)
                count += 1
                if not os.path.exists(committed):
                    differ.append("missing: assets/" + rel)
                elif not filecmp.cmp(fresh, committed, shallow=False):
                    differ.append("differs: assets/" + rel)
    if differ:
        print("generated assets are out of date (run the generators):\n" + "\n".join(sorted(differ)))
        return 1
    print("%d generated files match the committed assets" % count)
    return 0


if __name__ == "__main__":
    sys.exit(main())

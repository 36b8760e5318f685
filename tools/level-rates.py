#!/usr/bin/env python3
"""Completion rates per level and difficulty from a folder of autopilot summaries, as
tools/replay-levels.sh writes them (DIFFICULTY-LEVEL-seedS.json, flown with --revive).

Usage: tools/level-rates.py OUTDIR   (prints a Markdown table)"""
import collections
import glob
import json
import os
import sys


def main(argv):
    if len(argv) != 2 or not os.path.isdir(argv[1]):
        sys.stderr.write("usage: level-rates.py OUTDIR (a folder written by tools/replay-levels.sh)\n")
        return 2
    runs = collections.defaultdict(list)
    for path in glob.glob(os.path.join(argv[1], "*-seed*.json")):
        name = os.path.basename(path).rsplit("-seed", 1)[0]
        try:
            with open(path, encoding="utf-8") as f:
                s = json.load(f)
        except (OSError, ValueError) as e:
            sys.stderr.write("level-rates: %s: %s\n" % (path, e))
            return 1
        done = s.get("endReason") == "level completed"
        revives = (s.get("autopilot") or {}).get("revives", 0)
        runs[name].append((done, revives))
    if not runs:
        sys.stderr.write("level-rates: no summaries in %s\n" % argv[1])
        return 1

    def key(name):
        d, l = name.rsplit("-", 1)
        return (["easy", "normal", "hard", "challenge"].index(d) if d in ("easy", "normal", "hard", "challenge") else 9,
                int(l) if l.isdigit() else 0)

    print("| level | runs | finished without a revive | finished with the free revives | revives per run |")
    print("|---|---|---|---|---|")
    for name in sorted(runs, key=key):
        r = runs[name]
        clean = sum(1 for d, v in r if d and v == 0)
        done = sum(1 for d, _ in r if d)
        print("| %s | %d | %d %% | %d %% | %.1f |" % (name, len(r), round(100.0 * clean / len(r)),
                                                   round(100.0 * done / len(r)), sum(v for _, v in r) / len(r)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Regenerates every asset into a temporary folder and compares it with the committed assets/.

Usage: check_up_to_date.py REPO_ROOT
Fails listing files that differ, that the generators make but nobody committed, and committed
files under assets/ that no generator makes any more."""
import filecmp
import os
import subprocess
import sys
import tempfile


def files_under(root):
    """Relative paths of every file below root."""
    out = set()
    for base, _, names in os.walk(root):
        for n in names:
            out.add(os.path.relpath(os.path.join(base, n), root))
    return out


def committed(repo):
    """Files git tracks under assets/, relative to it; everything on disk when git is not there."""
    try:
        res = subprocess.run(["git", "-C", repo, "ls-files", "-z", "assets"], capture_output=True, check=True)
        return {os.path.relpath(p, "assets") for p in res.stdout.decode("utf-8").split("\0") if p}
    except (OSError, subprocess.CalledProcessError):
        return files_under(os.path.join(repo, "assets"))


def compare(generated_dir, assets_dir, tracked):
    """Returns (differing, not committed, no longer generated) as sorted lists."""
    made = files_under(generated_dir)
    differ, missing = [], []
    for rel in sorted(made):
        mine = os.path.join(assets_dir, rel)
        if rel not in tracked or not os.path.isfile(mine):
            missing.append(rel)
        elif not filecmp.cmp(os.path.join(generated_dir, rel), mine, shallow=False):
            differ.append(rel)
    stale = sorted(rel for rel in tracked if rel not in made)
    return differ, missing, stale


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    repo = os.path.abspath(argv[1])
    with tempfile.TemporaryDirectory(prefix="flyfeast-assets-") as tmp:
        run = subprocess.run([os.path.join(repo, "tools", "build-assets.sh"), tmp], capture_output=True, text=True)
        if run.returncode != 0:
            print(f"build-assets.sh failed ({run.returncode}):\n{run.stdout}{run.stderr}")
            return 1
        differ, missing, stale = compare(tmp, os.path.join(repo, "assets"), committed(repo))
    for title, items in (("differ from what the sources give", differ),
                         ("are generated but not committed", missing),
                         ("are committed but no generator makes them", stale)):
        if items:
            print(f"{len(items)} file(s) under assets/ {title}:")
            for rel in items:
                print(f"  {rel}")
    if differ or missing or stale:
        print("Run tools/build-assets.sh and commit the result.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

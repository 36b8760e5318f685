#!/usr/bin/env python3
"""Renders every sound effect and music track from the recipes in art/sounds with sox.

Usage: build_sounds.py OUTPUT_DIR   (writes OUTPUT_DIR/music/...)

Everything runs sox with -R (fixed random seed) and without dither, so the same recipes give
byte-identical files on every run.
"""

import json
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import sounds_music  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))
RECIPES = os.path.join(REPO, "art", "sounds")
SYNTH_RATE = 44100  # sox's pluck needs 44.1 kHz; files are written at OUT_RATE
OUT_RATE = 22050


class RecipeError(Exception):
    """A recipe that cannot be rendered."""


def sox(args):
    """Runs sox repeatably; raises RecipeError with sox's message on failure."""
    cmd = ["sox", "-R", "-D", "-V1"] + args
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if proc.returncode != 0:
        raise RecipeError("sox failed: %s\n%s" % (" ".join(cmd), proc.stderr.strip()))


def null_input():
    return ["-r", str(SYNTH_RATE), "-c", "1", "-n", "-b", "16"]


def encode(src, dst, gain_db):
    """Normalises to gain_db, resamples and writes the final file, starting and ending at silence."""
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    fmt = ["-C", "3"] if dst.endswith(".ogg") else ["-C", "48"]
    # The short fades pin both ends to zero so loops and one-shots never click.
    sox([src, "-r", str(OUT_RATE), "-c", "1"] + fmt + [dst, "gain", "-n", str(gain_db),
                                                     "fade", "t", "0.003", "-0", "0.006"])


def render_effect(name, recipe, work, out_dir):
    layers = recipe.get("layers")
    if not isinstance(layers, list) or not layers:
        raise RecipeError("effect %s: needs a non-empty list of layers" % name)
    parts = []
    for i, layer in enumerate(layers):
        if "synth" not in layer:
            raise RecipeError("effect %s layer %d: no synth" % (name, i))
        path = os.path.join(work, "%s_%d.wav" % (name, i))
        sox(null_input() + [path, "synth"] + shlex.split(layer["synth"]) + shlex.split(layer.get("fx", "")))
        # A list of start times repeats the layer (ticks, footsteps) without repeating its recipe.
        times = layer.get("at", 0)
        for j, at in enumerate(times if isinstance(times, list) else [times]):
            at = float(at)
            if at < 0:
                raise RecipeError("effect %s layer %d: negative start time" % (name, i))
            placed = os.path.join(work, "%s_%d_%d.wav" % (name, i, j))
            sox([path, placed, "pad", "%.4f" % at])
            parts.append(placed)
    mixed = os.path.join(work, name + "_mix.wav")
    if len(parts) == 1:
        shutil.copyfile(parts[0], mixed)
    else:
        sox(["-m"] + parts + [mixed])
    encode(mixed, os.path.join(out_dir, recipe["file"]), float(recipe.get("gain", -6)))


def main(argv):
    if len(argv) != 2:
        print("usage: build_sounds.py OUTPUT_DIR", file=sys.stderr)
        return 2
    if shutil.which("sox") is None:
        print("build_sounds: sox is not installed (tools/install-deps.sh)", file=sys.stderr)
        return 1
    out_dir = os.path.abspath(argv[1])
    try:
        with open(os.path.join(RECIPES, "effects.json"), encoding="utf-8") as f:
            effects = json.load(f)
        with tempfile.TemporaryDirectory(prefix="flyfeast-sounds-") as work:
            for name in sorted(effects):
                render_effect(name, effects[name], work, out_dir)
            for fname in sorted(os.listdir(RECIPES)):
                if fname.startswith("music_") and fname.endswith(".json"):
                    with open(os.path.join(RECIPES, fname), encoding="utf-8") as f:
                        song = json.load(f)
                    mixed = sounds_music.render_song(fname, song, work, sox, null_input(), SYNTH_RATE)
                    encode(mixed, os.path.join(out_dir, song["file"]), float(song.get("gain", -9)))
    except (OSError, ValueError, KeyError, RecipeError, sounds_music.SongError) as e:
        print("build_sounds: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

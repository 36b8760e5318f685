"""Builds every sheet, armature and picture described under art/ into an output folder."""
import glob
import os
import re

from PIL import Image

from . import actor as actor_mod
from .plist import write_sheet
from .raster import ArtError, fill_palette, render_svg, save_png, trim


class ArtTree:
    """The art sources: palettes, clips, actors, plain sheets and pictures."""

    def __init__(self, root):
        self.root = root
        pal = actor_mod.load_json(os.path.join(root, "palette.json"))
        if "common" not in pal:
            raise ArtError(f"{root}/palette.json: needs a 'common' palette")
        self.palettes = pal
        self.clips = actor_mod.load_clips(os.path.join(root, "clips.json"))
        self._svg_cache = {}

    def palette(self, name, extra=None):
        """The common colours overlaid with a named palette and per-item overrides."""
        if name not in self.palettes:
            raise ArtError(f"unknown palette '{name}'")
        out = dict(self.palettes["common"])
        out.update(self.palettes[name])
        out.update(extra or {})
        return out

    def draw(self, svg, palette, bites=0):
        """Rasterised drawing for an SVG source under art/parts with the given colours.

        bites (0-3) eats that many quarters out of the drawing from its right side, for food stages."""
        path = os.path.join(self.root, "parts", svg)
        key = (path, tuple(sorted(palette.items())), bites)
        if key not in self._svg_cache:
            try:
                with open(path, encoding="utf-8") as f:
                    text = f.read()
            except OSError as e:
                raise ArtError(f"{path}: {e.strerror}")
            text = fill_palette(text, palette, path)
            if bites:
                text = bite(text, bites, path)
            self._svg_cache[key] = render_svg(text, path)
        return self._svg_cache[key]

    def actors(self):
        """Every actor description, in file-name order."""
        return [actor_mod.Actor(p, self.clips) for p in sorted(glob.glob(os.path.join(self.root, "actors", "*.json")))]


_SIZE = re.compile(r'<svg[^>]*?width="([0-9.]+)"[^>]*?height="([0-9.]+)"')


def bite(text, n, where):
    """Masks scalloped bites out of a drawing from its right side, so stages read as eaten."""
    m = _SIZE.search(text)
    if not m or not 1 <= n <= 3:
        raise ArtError(f"{where}: bites need 1-3 and an svg with width and height")
    w, h = float(m.group(1)), float(m.group(2))
    r = h * 0.3
    # Each stage bites further in from the right; the circles overlap into a wavy edge.
    edge = w * (1.0 - 0.24 * n)
    circles = "".join(f'<circle cx="{edge + r * 0.9:.1f}" cy="{h * f:.1f}" r="{r:.1f}"/>' for f in (0.15, 0.5, 0.85))
    circles += f'<rect x="{edge + r * 0.9:.1f}" y="0" width="{w}" height="{h}"/>'
    open_end = text.index(">", m.start()) + 1
    close = text.rindex("</svg>")
    body = text[open_end:close]
    mask = (f'<defs><mask id="ffbite" maskUnits="userSpaceOnUse" x="0" y="0" width="{w}" height="{h}">'
            f'<rect width="{w}" height="{h}" fill="white"/><g fill="black">{circles}</g></mask>'
            f'</defs>')
    return text[:open_end] + mask + f'<g mask="url(#ffbite)">{body}</g>' + text[close:]


def _ensure_dir(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)


def build_actor(tree, act, out, write_animation):
    """Sheet of the actor's trimmed parts plus its animation file."""
    pal = tree.palette(act.palette, act.colours)
    frames = {}
    part_info = {}
    trims = {}
    for pname in sorted(act.parts):
        img = tree.draw(act.parts[pname]["svg"], pal, act.parts[pname].get("bites", 0))
        t, left, top = trim(img)
        frames[act.frame_name(pname)] = (t, left, top, img.width, img.height)
        part_info[pname] = {"size": img.size, "pivot": act.parts[pname]["pivot"], "image": img}
        trims[pname] = (left, top, t.width, t.height)
    base = os.path.join(out, act.sheet_base())
    _ensure_dir(base)
    texture = os.path.basename(base) + ".png"
    write_sheet(frames, base + ".png", base + ".plist", texture)
    write_animation(act, part_info, trims, out)
    return part_info, trims


def build_sheets(tree, out):
    """Plain sheets of named frames (emote faces and the like)."""
    for path in sorted(glob.glob(os.path.join(tree.root, "sheets", "*.json"))):
        d = actor_mod.load_json(path)
        for key in ("png", "plist", "frames"):
            if key not in d:
                raise ArtError(f"{path}: missing '{key}'")
        pal = tree.palette(d.get("palette", "common"), d.get("colours"))
        frames = {}
        for fname, svg in sorted(d["frames"].items()):
            img = tree.draw(svg, pal)
            t, left, top = trim(img)
            frames[fname] = (t, left, top, img.width, img.height)
        png = os.path.join(out, d["png"])
        _ensure_dir(png)
        write_sheet(frames, png, os.path.join(out, d["plist"]), os.path.basename(d["png"]))


def build_pictures(tree, out):
    """Single pictures at their full drawn size (the HUD and dialogs place them by size).

    A picture is one SVG, or layers: SVGs and posed actors stacked on the first layer's canvas."""
    d = actor_mod.load_json(os.path.join(tree.root, "pictures.json"))
    actors = None
    for target, spec in sorted(d.items()):
        if target.startswith("_"):
            continue
        where = f"pictures.json: {target}"
        if isinstance(spec, str):
            spec = {"svg": spec}
        layers = spec.get("layers", [spec])
        img = None
        for layer in layers:
            if "svg" in layer:
                pal = tree.palette(layer.get("palette", spec.get("palette", "common")), layer.get("colours"))
                pic = tree.draw(layer["svg"], pal)
                if img is None:
                    img = pic.copy()
                else:
                    img.alpha_composite(pic, (int(layer.get("x", 0)), int(layer.get("y", 0))))
            elif "actor" in layer:
                if img is None:
                    raise ArtError(f"{where}: the first layer must be an SVG, it sets the size")
                if actors is None:
                    actors = {a.name: a for a in tree.actors()}
                img.alpha_composite(_posed(tree, actors, layer, img.size, where))
            else:
                raise ArtError(f"{where}: a layer needs 'svg' or 'actor'")
        path = os.path.join(out, target)
        _ensure_dir(path)
        save_png(img, path)


def _posed(tree, actors, layer, size, where):
    from .posing import draw_pose
    act = actors.get(layer["actor"])
    if act is None:
        raise ArtError(f"{where}: no actor '{layer['actor']}'")
    moves = {m["name"]: m for m in act.movements}
    mv = moves.get(layer.get("movement", act.movements[0]["name"]))
    if mv is None:
        raise ArtError(f"{where}: actor {act.name} has no movement '{layer.get('movement')}'")
    pal = tree.palette(act.palette, act.colours)
    images = {p: tree.draw(act.parts[p]["svg"], pal, act.parts[p].get("bites", 0)) for p in act.parts}
    img = draw_pose(act, images, mv, layer.get("frame", 0), layer.get("zoom", 1.0), size,
                    (layer.get("x", size[0] / 2), layer.get("y", size[1] / 2)))
    if layer.get("rot"):
        img = img.rotate(-layer["rot"], resample=Image.BICUBIC, center=(layer.get("x", size[0] / 2), layer.get("y", size[1] / 2)))
    return img

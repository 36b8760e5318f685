#!/usr/bin/env python3
"""Generates every level map, its scenery tile sets and its resource lists from art/levels.

Usage: build_levels.py OUTPUT_DIR   (writes OUTPUT_DIR/scence/*.tmx, *.tsx, tile images, and the
resource lists at OUTPUT_DIR's top)

The layout is seeded per level and difficulty, so the same descriptions give the same maps.
"""

import json
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import levels_layout  # noqa: E402
import levels_scenery  # noqa: E402
import levels_tmx  # noqa: E402
from fflib.raster import extrude, save_png  # noqa: E402
from PIL import Image  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))
ART = os.path.join(REPO, "art", "levels")

# Reading order of the object groups in the game; every map carries all of them so a designer
# opening it in Tiled finds each group ready to take objects.
GROUP_ORDER = ("xw", "qw", "pqy", "pqz", "fish", "rou", "dangao", "shit", "zzw", "ps", "swz", "xlz", "bs", "ys", "g")
FOOD_GROUPS = ("fish", "rou", "dangao", "shit")
THEME_TILES = {"side": "tiles_side.json", "turned": "tiles_turned.json"}
DIFFICULTY_INDEX = {"easy": 0, "normal": 1, "hard": 2, "challenge": 3}
# File names by run: map file stem, animation list stem, image list stem.
NAMES = {
    "easy": ("map%d", "map%d", "mapjpg%d"),
    "normal": ("normalmap%d", "normalmap%d", "normaljpg%d"),
    "hard": ("hardmap%d", "hardmap%d", "hardjpg%d"),
    "challenge": ("tiaozhan%d", "tiaozhan%d", "tiaozhanjpg%d"),
}


def load(name):
    with open(os.path.join(ART, name), encoding="utf-8") as f:
        return json.load(f)


def rasterise(svg, png, width, height):
    subprocess.run(["rsvg-convert", "-w", str(width), "-h", str(height), "-o", png, svg], check=True)


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def clipped_svg(ts):
    """The tile set drawing with every named cell and stamp cut to its own rectangle, so a thick
    outline near a cell's edge never bleeds into its neighbour in the tile image."""
    with open(ts.svg, encoding="utf-8") as f:
        text = f.read()
    start = text.index(">", text.index("<svg")) + 1
    inner = text[start:text.rindex("</svg>")]
    w, h = ts.columns * ts.tile, ts.rows * ts.tile
    out = ['<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
           'width="%d" height="%d" viewBox="0 0 %d %d"><defs><g id="tileset-drawing">%s</g></defs>' % (w, h, w, h, inner)]
    pieces = [(c, r, 1, 1) for c, r in ts.cells.values()] + list(ts.stamps.values())
    for c, r, cw, ch in sorted(set(pieces)):
        x, y, pw, ph = c * ts.tile, r * ts.tile, cw * ts.tile, ch * ts.tile
        out.append('<svg x="%d" y="%d" width="%d" height="%d" viewBox="%d %d %d %d" overflow="hidden">'
                   '<use href="#tileset-drawing"/></svg>' % (x, y, pw, ph, x, y, pw, ph))
    out.append("</svg>\n")
    return "".join(out)


# Pixels each tile is extruded by: neighbouring tiles of a layer are cut from cells apart in the
# image, so filtering at a tile's edge reads copies of its own edge, never the next cell.
TILE_EDGE = 1


def spaced_tiles(img, ts):
    """The tile image with every cell moved apart by 2 * TILE_EDGE pixels and extruded into the gap."""
    e, t = TILE_EDGE, ts.tile
    step = t + 2 * e
    out = Image.new("RGBA", (ts.columns * step, ts.rows * step), (0, 0, 0, 0))
    for r in range(ts.rows):
        for c in range(ts.columns):
            x, y = e + c * step, e + r * step
            out.paste(img.crop((c * t, r * t, c * t + t, r * t + t)), (x, y))
            extrude(out, (x, y, t, t), e)
    return out


def build_tilesets(out_dir):
    tilesets = {}
    for theme, desc in THEME_TILES.items():
        ts = levels_scenery.TileSet(os.path.join(ART, desc))
        scence = os.path.join(out_dir, "scence")
        os.makedirs(scence, exist_ok=True)
        with tempfile.TemporaryDirectory(prefix="flyfeast-tiles-") as work:
            svg = os.path.join(work, ts.name + ".svg")
            write_text(svg, clipped_svg(ts))
            drawn = os.path.join(work, ts.name + ".png")
            rasterise(svg, drawn, ts.columns * ts.tile, ts.rows * ts.tile)
            with Image.open(drawn) as img:
                save_png(spaced_tiles(img.convert("RGBA"), ts), os.path.join(scence, ts.name + ".png"))
        write_text(os.path.join(scence, ts.name + ".tsx"),
                   levels_tmx.tileset_xml(ts.name, ts.name + ".png", ts.tile, ts.columns, ts.rows,
                                          TILE_EDGE, 2 * TILE_EDGE))
        tilesets[theme] = ts
    return tilesets


def map_groups(level, rules):
    """The object groups of a map in reading order: (name, group properties, objects)."""
    by_group = {g: [] for g in GROUP_ORDER}
    for o in level.objects:
        group = o["food"] if o["kind"] == "food" else o["kind"]
        entry = {"x": level.map_x(o), "y": o["y"]}
        if o["kind"] == "qw":
            entry["props"] = [("isupgz", int(o.get("isupgz", 0)))]
        if o["kind"] == "g":
            entry["width"], entry["height"] = o["width"], o["height"]
        by_group[group].append(entry)
    groups = []
    for g in GROUP_ORDER:
        objs = sorted(by_group[g], key=lambda e: (e["x"], e["y"]))
        props = []
        if g in FOOD_GROUPS:
            food = rules["foods"][g]
            props = [("eng", int(food["eng"])), ("name", food["name"])]
        elif g in ("swz", "xlz"):
            # The game takes the down order from the property named after the property count.
            props = [("1", int(rules["spider_down_order"]))]
        groups.append((g, props, objs))
    return groups


def animation_dir(name, resources):
    """The folder the art generator writes an animation to, as its actor description says."""
    path = os.path.join(REPO, resources["actor_descriptions"], name + ".json")
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            folder = json.load(f).get("dir")
        if isinstance(folder, str) and folder:
            return folder
    return resources["animation_dir"].format(name=name)


def resource_lists(groups, desc, direction, special, resources, rules, tileset):
    """The animation and image lists the loading scene reads for this map."""
    anims = []

    def want(name):
        if name not in anims:
            anims.append(name)

    if not special:
        want(resources["companion"][str(direction)])
    for name in resources["every_level"] + resources["by_direction"][str(direction)]:
        want(name)
    images = ["scence/%s.png" % tileset.name]
    for g, _props, objs in groups:
        if not objs or g == "g":
            continue
        if g in FOOD_GROUPS:
            want(rules["foods"][g]["name"])
        for name in resources["by_group"].get(g, []):
            want(name)
        for img in resources["images_by_group"].get(g, []):
            if img not in images:
                images.append(img)
    for name in desc.get("timed", []):
        want(name)
    files = resources["animation_files"]
    anim_list = []
    for n in anims:
        folder = animation_dir(n, resources)
        anim_list.append({str(i + 1): files[i].format(dir=folder, name=n) for i in range(3)})
    image_list = [{"1": img} for img in images]
    return anim_list, image_list


def description_for(desc, number, difficulty):
    """The level's description on one difficulty: its `by_difficulty` entry for that difficulty
    (hazards, food, bubbles, set pieces, length) replaces the shared keys it names."""
    d = {k: v for k, v in desc.items() if k != "by_difficulty"}
    d["number"] = number
    tuned = desc.get("by_difficulty", {})
    if not isinstance(tuned, dict) or not all(isinstance(v, dict) for v in tuned.values()):
        raise ValueError("level %d: by_difficulty must map difficulties to objects" % number)
    unknown = set(tuned) - set(DIFFICULTY_INDEX)
    if unknown:
        raise ValueError("level %d: by_difficulty names no difficulty %s" % (number, ", ".join(sorted(unknown))))
    d.update(tuned.get(difficulty, {}))
    return d


def build_map(out_dir, stem_map, stem_anim, stem_img, number, desc, difficulty, direction, special,
              rules, pieces, tilesets, resources):
    desc = description_for(desc, number, difficulty)
    speed = rules["fly_speed"] * float(desc.get("speed_factor", 1.0))
    seed = int(desc["seed"]) * 10 + DIFFICULTY_INDEX[difficulty]
    level = levels_layout.layout(desc, rules, pieces, difficulty, direction, speed, seed)
    tile = rules["tile"]
    width_tiles = level.width // tile
    height_tiles = rules["map_height"] // tile
    ts = tilesets[desc["theme"]]
    pipes = []
    for o in level.objects:
        if o["kind"] == "g":
            x = level.map_x(o)
            pipes.append((x // tile, (x + o["width"]) // tile - 1))
    painter = levels_scenery.PAINTERS[desc["theme"]]
    layers, sgw = painter(ts, width_tiles, height_tiles, random.Random(seed + 7), pipes)
    writer = levels_tmx.MapWriter(width_tiles, height_tiles, tile)
    writer.add_tileset(ts.firstgid, ts.name + ".tsx")
    for name, grid in layers:
        writer.add_layer(name, grid.gids)
    if sgw is not None and pipes:
        writer.add_layer("sgw", sgw.gids)
    groups = map_groups(level, rules)
    for g, props, objs in groups:
        writer.add_group(g, props, objs)
    write_text(os.path.join(out_dir, "scence", (stem_map % number) + ".tmx"), writer.render())
    anim_list, image_list = resource_lists(groups, desc, direction, special, resources, rules, ts)
    write_text(os.path.join(out_dir, (stem_anim % number) + ".json"), json.dumps(anim_list, indent=1) + "\n")
    write_text(os.path.join(out_dir, (stem_img % number) + ".json"), json.dumps(image_list, indent=1) + "\n")


def main(argv):
    if len(argv) != 2:
        print("usage: build_levels.py OUTPUT_DIR", file=sys.stderr)
        return 2
    out_dir = os.path.abspath(argv[1])
    try:
        rules = load("rules.json")
        pieces = load("setpieces.json")
        levels = load("levels.json")
        resources = load("resources.json")
        tilesets = build_tilesets(out_dir)
        special = set(levels.get("special_levels", []))
        for key in sorted(levels["levels"], key=int):
            number = int(key)
            desc = levels["levels"][key]
            direction = 1 if number <= 4 else -1
            for difficulty in desc.get("difficulties", ["easy", "normal", "hard"]):
                stems = NAMES[difficulty]
                build_map(out_dir, stems[0], stems[1], stems[2], number, desc, difficulty, direction,
                          number in special, rules, pieces, tilesets, resources)
        for key in sorted(levels["challenges"], key=int):
            number = int(key)
            desc = levels["challenges"][key]
            direction = 1 if number % 2 == 1 else -1
            stems = NAMES["challenge"]
            build_map(out_dir, stems[0], stems[1], stems[2], number, desc, "challenge", direction, False,
                      rules, pieces, tilesets, resources)
    except (OSError, ValueError, KeyError, TypeError, subprocess.CalledProcessError,
            levels_layout.LayoutError) as e:
        print("build_levels: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

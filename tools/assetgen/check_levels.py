#!/usr/bin/env python3
"""Validates every level map the game can load, and its resource lists.

Usage: check_levels.py [ASSETS_DIR] [--require-art] [--summary]

Checks what the game reads from a map (layers, object groups, group and object properties, their
types), that every object lies inside its map, that pipes have their cover layer, that a player
who eats every food on easy never runs low on stamina, that levels last between 90 s and 180 s
of flight, and that the resource lists are well formed and name what the map uses. Files the
lists name that another generator makes (the characters) are warnings unless --require-art.
Exits 1 with one line per problem.
"""

import base64
import gzip
import json
import math
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

from levels_layout import PICKUPS, bodies

VIEW_WIDTH = 800
VIEW_HEIGHT = 480
FLY_SPEED = 120.0
SPECIAL_SPEED = {4: 5.0, 9: 1.0}
FLY_SCREEN_X = 400
DURATION_S = (90.0, 180.0)
# The fly's default stamina: 200 at most, 10 burnt per second; each food unit eaten gives one back
# (50 recovery x 5 eating speed x 0.02 per tick, 5 units a tick). Hovering for the countdown costs a second.
STAMINA_MAX = 200.0
STAMINA_DRAIN = 10.0
HOVER_S = 1.0
EASY_FLOOR = 50.0
# The companions eat from the same food; the player can count on this share of each.
PLAYER_SHARE = 0.7
# Heights the fly's centre can reach: it is held half its height inside the screen.
REACH_Y = (40, 440)
FLIP_MASK = 0x1FFFFFFF

GROUPS = ("xw", "qw", "pqy", "pqz", "fish", "rou", "dangao", "shit", "zzw", "ps", "swz", "xlz", "bs", "ys", "g")
FOOD_GROUPS = ("fish", "rou", "dangao", "shit")
SPIDER_GROUPS = ("swz", "xlz")
GROUP_ANIMATIONS = {
    "xw": ["xiangwei"], "qw": ["qingwa"], "pqy": ["penqi"], "pqz": ["penqi"], "zzw": ["cemianwangdou00"],
    "ps": ["luoshui", "guankou", "luoshui2"], "swz": ["sawangzhu", "sawang"], "xlz": ["xunluozhu"],
    "bs": ["chihuozhengshu", "kuaidaowanlilai"], "ys": ["bianshenqiu", "yinshen", "shouhumuou", "wudijiasu"],
}
GROUP_IMAGES = {"qw": ["roles/qingwa/shetou.png"], "swz": ["roles/sawang/tuwang.png"]}
TUTORIAL_KINDS = ("food", "xw", "zzw", "xlz", "qw", "swz", "exhaust", "ps", "ys", "bs", "g")
TUTORIAL_SPACING = 300
# How far a frog sees a moving fly, by direction: over the side scenery and in turned levels.
FROG_REACH = {1: 350, -1: 245}


def expected_maps():
    """(map stem, level or challenge number, is challenge, animation list, image list)."""
    out = [("map%d" % n, n, False, "map%d" % n, "mapjpg%d" % n) for n in range(10)]
    out += [("normalmap%d" % n, n, False, "normalmap%d" % n, "normaljpg%d" % n) for n in range(1, 10)]
    out += [("hardmap%d" % n, n, False, "hardmap%d" % n, "hardjpg%d" % n) for n in range(1, 10)]
    out += [("tiaozhan%d" % n, n, True, "tiaozhan%d" % n, "tiaozhanjpg%d" % n) for n in (1, 2)]
    return out


def whole(text):
    """The whole number in text, or None (the game reads "12" and "12.0" but not "abc")."""
    try:
        value = float(text)
    except (TypeError, ValueError):
        return None
    return int(value) if value == int(value) else None


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def decode_layer(data, count):
    enc = data.get("encoding")
    comp = data.get("compression")
    text = (data.text or "").strip()
    if enc == "csv":
        gids = [int(v) for v in text.replace("\n", "").split(",") if v.strip()]
    elif enc == "base64":
        raw = base64.b64decode(text, validate=True)
        if comp == "zlib":
            raw = zlib.decompress(raw)
        elif comp == "gzip":
            raw = gzip.decompress(raw)
        elif comp:
            raise ValueError("unsupported compression %r" % comp)
        if len(raw) % 4:
            raise ValueError("tile data is not a whole number of ids")
        gids = list(struct.unpack("<%dI" % (len(raw) // 4), raw))
    else:
        raise ValueError("unsupported encoding %r" % enc)
    if len(gids) != count:
        raise ValueError("holds %d tiles, not %d" % (len(gids), count))
    return [g & FLIP_MASK for g in gids]


def properties(elem):
    """name -> (type, value) of an element's <properties>."""
    out = {}
    props = elem.find("properties")
    if props is not None:
        for p in props.findall("property"):
            out[p.get("name")] = (p.get("type", "string"), p.get("value", p.text or ""))
    return out


class Checker:
    def __init__(self, assets, require_art):
        self.assets = assets
        self.require_art = require_art
        self.errors = []
        self.warnings = []
        self.summary = []

    def error(self, where, msg):
        self.errors.append("%s: %s" % (where, msg))

    def check_tileset(self, where, path):
        """Returns the tile count of an external tile set, or 0 when it is broken."""
        try:
            ts = ET.parse(path).getroot()
        except (OSError, ET.ParseError) as e:
            self.error(where, "tile set %s: %s" % (os.path.basename(path), e))
            return 0
        image = ts.find("image")
        if image is None:
            self.error(where, "tile set %s has no image" % os.path.basename(path))
            return 0
        img_path = os.path.join(os.path.dirname(path), image.get("source", ""))
        size = png_size(img_path) if os.path.exists(img_path) else None
        if size is None:
            self.error(where, "tile image %s is missing or not a PNG" % image.get("source"))
            return 0
        if (whole(image.get("width")), whole(image.get("height"))) != size:
            self.error(where, "tile image %s is %dx%d, the tile set says %sx%s"
                       % (image.get("source"), size[0], size[1], image.get("width"), image.get("height")))
        tw, th, cols = whole(ts.get("tilewidth")), whole(ts.get("tileheight")), whole(ts.get("columns"))
        count = whole(ts.get("tilecount"))
        margin, spacing = whole(ts.get("margin", "0")) or 0, whole(ts.get("spacing", "0")) or 0
        rows = (size[1] - 2 * margin + spacing) // (th + spacing) if th else 0
        if (not tw or not th or not cols or count is None or count != cols * rows
                or cols * tw + 2 * margin + (cols - 1) * spacing != size[0]):
            self.error(where, "tile set %s: tile size, columns and tile count disagree with its image"
                       % os.path.basename(path))
            return 0
        return count

    def check_map(self, stem, number, challenge):
        where = "scence/%s.tmx" % stem
        path = os.path.join(self.assets, "scence", stem + ".tmx")
        try:
            root = ET.parse(path).getroot()
        except (OSError, ET.ParseError) as e:
            self.error(where, "cannot read: %s" % e)
            return None
        if root.tag != "map" or root.get("orientation") != "orthogonal":
            self.error(where, "not an orthogonal map")
            return None
        w, h = whole(root.get("width")), whole(root.get("height"))
        tw, th = whole(root.get("tilewidth")), whole(root.get("tileheight"))
        if not all((w, h, tw, th)):
            self.error(where, "map size and tile size must be positive whole numbers")
            return None
        width_pts, height_pts = w * tw, h * th
        if height_pts != VIEW_HEIGHT:
            self.error(where, "map is %d points high, the screen is %d" % (height_pts, VIEW_HEIGHT))
        max_gid = 0
        for ts in root.findall("tileset"):
            first = whole(ts.get("firstgid"))
            if ts.get("source") is None or first is None:
                self.error(where, "tile sets must be external .tsx files with a firstgid")
                continue
            count = self.check_tileset(where, os.path.join(os.path.dirname(path), ts.get("source")))
            max_gid = max(max_gid, first + count - 1)
        layers = {}
        for layer in root.findall("layer"):
            name = layer.get("name")
            data = layer.find("data")
            if data is None:
                self.error(where, "layer %s has no data" % name)
                continue
            try:
                gids = decode_layer(data, w * h)
            except (ValueError, zlib.error, OSError, struct.error) as e:
                self.error(where, "layer %s: %s" % (name, e))
                continue
            if any(g > max_gid for g in gids):
                self.error(where, "layer %s uses tiles beyond its tile sets" % name)
            layers[name] = gids
        if not layers:
            self.error(where, "no tile layer: the scenery is missing")

        direction = (1 if number % 2 == 1 else -1) if challenge else (1 if number <= 4 else -1)
        groups = {g.get("name"): g for g in root.findall("objectgroup")}
        objects = {}
        for name in GROUPS:
            group = groups.get(name)
            if group is None:
                self.error(where, "object group %s is missing" % name)
                continue
            props = properties(group)
            if name in FOOD_GROUPS:
                eng = whole(props.get("eng", ("", None))[1])
                if eng is None or eng <= 0 or props["eng"][0] != "int":
                    self.error(where, "group %s needs a positive whole \"eng\"" % name)
                if not props.get("name", ("", ""))[1]:
                    self.error(where, "group %s needs its animation \"name\"" % name)
            if name in SPIDER_GROUPS:
                key = str(len(props))
                if key not in props or whole(props[key][1]) is None:
                    self.error(where, "group %s: the down order goes in property \"%s\" (its property count)"
                               % (name, key))
            objects[name] = []
            for obj in group.findall("object"):
                oid = obj.get("id")
                x, y = whole(obj.get("x")), whole(obj.get("y"))
                ow, oh = whole(obj.get("width", "0")), whole(obj.get("height", "0"))
                if x is None or y is None or ow is None or oh is None:
                    self.error(where, "%s object %s: position and size must be whole numbers" % (name, oid))
                    continue
                y_up = height_pts - y - oh
                if not (0 <= x and x + ow <= width_pts and 0 <= y_up and y_up + oh <= height_pts):
                    self.error(where, "%s object %s at (%d, %d) lies outside the map" % (name, oid, x, y_up))
                oprops = properties(obj)
                if (name in FOOD_GROUPS or name in ("xw", "bs", "ys")) and not REACH_Y[0] <= y_up <= REACH_Y[1]:
                    self.error(where, "%s object %s at height %d is out of the fly's reach" % (name, oid, y_up))
                if name == "qw":
                    isupgz = oprops.get("isupgz")
                    if isupgz is None or isupgz[0] != "int" or whole(isupgz[1]) not in (0, 1):
                        self.error(where, "frog %s needs \"isupgz\" 0 or 1" % oid)
                if name == "g":
                    if ow <= 0 or oh <= 0:
                        self.error(where, "pipe %s needs a width and a height" % oid)
                    elif y_up - 20 < 0 or y_up + oh + 20 > height_pts:
                        self.error(where, "pipe %s: its caps reach beyond the screen" % oid)
                elif ow or oh:
                    self.error(where, "%s object %s should be a point" % (name, oid))
                objects[name].append({"x": x, "y": y_up, "w": ow, "h": oh, "props": oprops})
        self.check_pipes(where, objects, layers, tw, th, h)
        self.check_overlaps(where, objects)
        self.check_frog_reach(where, objects, direction)
        self.check_flight(where, stem, number, challenge, direction, width_pts, groups, objects)
        return groups, objects, direction

    def check_pipes(self, where, objects, layers, tw, th, h):
        pipes = objects.get("g", [])
        if not pipes:
            return
        sgw = layers.get("sgw")
        if sgw is None:
            self.error(where, "pipes need the \"sgw\" layer that covers them")
            return
        w = len(sgw) // h
        for p in pipes:
            for col in range(p["x"] // tw, (p["x"] + p["w"]) // tw):
                row_top = h - 1 - (p["y"] + p["h"] // 2) // th
                if not (0 <= col < w and sgw[row_top * w + col]):
                    self.error(where, "pipe at x %d: the sgw layer leaves column %d uncovered" % (p["x"], col))
                    break
        for frog in objects.get("qw", []):
            if whole(frog["props"].get("isupgz", ("", "0"))[1]) == 1:
                if not any(p["x"] <= frog["x"] <= p["x"] + p["w"] and frog["y"] >= p["y"] + p["h"] for p in pipes):
                    self.error(where, "frog at x %d is tied to a pipe but sits on none" % frog["x"])

    def check_overlaps(self, where, objects):
        """Sweets, food and bubbles must not lie on one another or on a hazard's drawing: a sweet in
        a sewage stream or under a piece of food cannot be told apart, let alone taken."""
        placed = []
        for name, objs in objects.items():
            kind = "food" if name in FOOD_GROUPS else name
            for o in objs:
                for box in bodies(kind, o["x"], o["y"]):
                    placed.append((box, name, o))
        placed.sort(key=lambda p: p[0][0])
        reported = set()
        widest = max((b[2] - b[0] for b, _, _ in placed), default=0)
        for i, (a, name_a, oa) in enumerate(placed):
            for b, name_b, ob in placed[i + 1:]:
                if b[0] > a[0] + widest:
                    break
                if oa is ob or not (a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]):
                    continue
                kinds = {name_a in PICKUPS or name_a in FOOD_GROUPS, name_b in PICKUPS or name_b in FOOD_GROUPS}
                if True not in kinds:
                    continue  # hazards may share the screen with each other
                pair = tuple(sorted(((name_a, oa["x"], oa["y"]), (name_b, ob["x"], ob["y"]))))
                if pair in reported:
                    continue
                reported.add(pair)
                self.error(where, "%s at (%d, %d) overlaps %s at (%d, %d)" % (pair[0] + pair[1]))

    def check_frog_reach(self, where, objects, direction):
        """Eating means holding the fly over the food, and a frog shoots at a fly moved within its
        reach: food outside the pipes stays out of every frog's reach."""
        reach = FROG_REACH[direction]
        pipes = objects.get("g", [])
        for frog in objects.get("qw", []):
            for name in FOOD_GROUPS:
                for food in objects.get(name, []):
                    if any(p["x"] - 40 <= food["x"] <= p["x"] + p["w"] + 40 for p in pipes):
                        continue
                    d = math.hypot(food["x"] - frog["x"], food["y"] - frog["y"])
                    if d < reach:
                        self.error(where, "%s at (%d, %d) lies within the reach of the frog at (%d, %d)"
                                   % (name, food["x"], food["y"], frog["x"], frog["y"]))

    def check_flight(self, where, stem, number, challenge, direction, width_pts, groups, objects):
        special = not challenge and number in SPECIAL_SPEED
        speed = FLY_SPEED * (SPECIAL_SPEED[number] if special else 1.0)
        seconds = (width_pts - 1.01 * VIEW_WIDTH) / speed
        if not DURATION_S[0] <= seconds <= DURATION_S[1]:
            self.error(where, "lasts %.0f s of flight, outside %g..%g s" % (seconds, DURATION_S[0], DURATION_S[1]))

        def along(x):
            return x if direction == 1 else width_pts - x

        foods = []
        for g in FOOD_GROUPS:
            eng = whole(properties(groups[g]).get("eng", ("", None))[1]) if g in groups else None
            for o in objects.get(g, []):
                foods.append((along(o["x"]), eng or 0))
        foods.sort()
        hazards = sum(len(objects.get(g, [])) for g in ("qw", "pqy", "pqz", "zzw", "ps", "swz", "xlz"))
        gaps = [b[0] - a[0] for a, b in zip(foods, foods[1:])]
        self.summary.append("%-12s %5.0f s  %3d food (longest gap %4.1f s)  %3d sweets  %3d hazards  %d pipes"
                            % (stem, seconds, len(foods), max(gaps or [0]) / speed, len(objects.get("xw", [])),
                               hazards, len(objects.get("g", []))))
        if stem.startswith("map") and not special:
            # A perfect eater on easy: fly from food to food, hover, eat its share until full.
            lefe, pos, low = STAMINA_MAX, FLY_SCREEN_X, STAMINA_MAX
            end = FLY_SCREEN_X + seconds * speed
            for X, eng in foods + [(end, 0)]:
                lefe -= (X - pos) / speed * STAMINA_DRAIN + (HOVER_S * STAMINA_DRAIN if eng else 0)
                low = min(low, lefe)
                if low < EASY_FLOOR:
                    self.error(where, "a player eating every food drops to %.0f stamina at x %d (easy keeps %g)"
                               % (lefe, X, EASY_FLOOR))
                    break
                lefe = min(STAMINA_MAX, lefe + eng * PLAYER_SHARE)
                pos = X
        if stem == "map0":
            first = {}
            for name, objs in objects.items():
                kind = "food" if name in FOOD_GROUPS else "exhaust" if name in ("pqy", "pqz") else name
                for o in objs:
                    X = along(o["x"])
                    first[kind] = min(first.get(kind, X), X)
            missing = [k for k in TUTORIAL_KINDS if k not in first]
            if missing:
                self.error(where, "the first level should show every kind; missing %s" % ", ".join(missing))
            order = sorted(first.values())
            for a, b in zip(order, order[1:]):
                if b - a < TUTORIAL_SPACING:
                    self.error(where, "two new kinds meet the fly within %d points at x %d" % (b - a, a))
                    break

    def check_list(self, name, kind, wanted, own=()):
        """own: files the level generator itself writes, which must exist whatever the flags."""
        where = name + ".json"
        path = os.path.join(self.assets, where)
        try:
            with open(path, encoding="utf-8") as f:
                doc = json.load(f)
        except (OSError, ValueError) as e:
            self.error(where, "cannot read: %s" % e)
            return
        members = ("1", "2", "3") if kind == "anim" else ("1",)
        if not isinstance(doc, list) or not doc:
            self.error(where, "must be a non-empty array")
            return
        names = set()
        for i, elem in enumerate(doc):
            if not isinstance(elem, dict) or sorted(elem) != list(members):
                self.error(where, "element %d must have exactly the members %s" % (i, ", ".join(members)))
                continue
            for m, value in elem.items():
                if not isinstance(value, str) or not value or len(value) > 99 or len("%d_%s" % (i + 2, m)) > 19:
                    self.error(where, "element %d member %s must be a text of 1 to 99 characters" % (i, m))
                    continue
                full = os.path.join(self.assets, value)
                if not os.path.exists(full):
                    msg = "%s: element %d names %s, which does not exist" % (where, i, value)
                    if self.require_art or value in own:
                        self.errors.append(msg)
                    else:
                        self.warnings.append(msg)
            if kind == "anim" and isinstance(elem.get("3"), str):
                names.add(os.path.splitext(os.path.basename(elem["3"]))[0])
            elif kind == "image" and isinstance(elem.get("1"), str):
                names.add(elem["1"])
        for w in wanted:
            if w not in names:
                self.error(where, "does not load %s, which the map uses" % w)

    def run(self):
        for stem, number, challenge, anim_list, image_list in expected_maps():
            result = self.check_map(stem, number, challenge)
            if result is None:
                continue
            groups, objects, direction = result
            anims, images = set(), set()
            for name, objs in objects.items():
                if not objs:
                    continue
                anims.update(GROUP_ANIMATIONS.get(name, []))
                images.update(GROUP_IMAGES.get(name, []))
                if name in FOOD_GROUPS:
                    anims.add(properties(groups[name]).get("name", ("", ""))[1])
            try:
                for ts in ET.parse(os.path.join(self.assets, "scence", stem + ".tmx")).getroot().findall("tileset"):
                    tsx = ET.parse(os.path.join(self.assets, "scence", ts.get("source"))).getroot()
                    images.add("scence/" + tsx.find("image").get("source"))
            except (OSError, TypeError, AttributeError, ET.ParseError):
                pass  # already reported with the map
            self.check_list(anim_list, "anim", sorted(anims))
            tile_images = {i for i in images if i.startswith("scence/")}
            self.check_list(image_list, "image", sorted(images), own=tile_images)
        return not self.errors


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    flags = [a for a in argv[1:] if a.startswith("--")]
    if len(args) > 1 or any(f not in ("--require-art", "--summary") for f in flags):
        print("usage: check_levels.py [ASSETS_DIR] [--require-art] [--summary]", file=sys.stderr)
        return 2
    assets = args[0] if args else os.path.join(os.path.dirname(os.path.dirname(
        os.path.dirname(os.path.abspath(__file__)))), "assets")
    checker = Checker(assets, "--require-art" in flags)
    ok = checker.run()
    if "--summary" in flags:
        print("\n".join(checker.summary))
    for w in checker.warnings:
        print("warning: " + w)
    for e in checker.errors:
        print("error: " + e)
    if ok:
        print("check_levels: %d maps and their resource lists are valid" % len(expected_maps()))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))

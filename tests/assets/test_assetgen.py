#!/usr/bin/env python3
"""Tests of the art generator's pieces: packing, sheet offsets, bone baking and its error reports."""
import json
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tools", "assetgen"))

from PIL import Image, ImageChops  # noqa: E402

from build_tables import TableError, check_props  # noqa: E402
from check_up_to_date import compare  # noqa: E402
from fflib import actor, exportjson  # noqa: E402
from fflib.build import ArtTree, build_actor, bite  # noqa: E402
from fflib.pack import pack  # noqa: E402
from fflib.plist import parse_rect, read_sheet, write_sheet  # noqa: E402
from fflib.posing import draw_pose  # noqa: E402
from fflib.raster import ArtError, bleed, fill_palette, render_svg, save_jpeg, save_png, trim  # noqa: E402
from build_levels import TILE_EDGE, spaced_tiles  # noqa: E402

SQUARE = ('<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30" viewBox="0 0 40 30">'
          '<rect x="{x}" y="4" width="10" height="12" fill="{c}"/></svg>')


def overlaps(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


class PackerTest(unittest.TestCase):
    def test_boxes_stay_apart_inside_the_sheet_and_the_layout_is_stable(self):
        sizes = {f"f{i}": (7 + (i * 13) % 50, 5 + (i * 29) % 40) for i in range(40)}
        places, (w, h) = pack(sizes)
        rects = [(places[n][0], places[n][1], *sizes[n]) for n in sizes]
        for r in rects:
            self.assertLessEqual(r[0] + r[2], w)
            self.assertLessEqual(r[1] + r[3], h)
        for i, a in enumerate(rects):
            for b in rects[i + 1:]:
                self.assertFalse(overlaps(a, b), (a, b))
        self.assertEqual(pack(dict(reversed(list(sizes.items())))), (places, (w, h)))

    def test_one_box_wider_than_the_first_guess_still_fits(self):
        places, (w, _) = pack({"wide": (1000, 10), "small": (4, 4)})
        self.assertGreaterEqual(w, 1000)
        self.assertLessEqual(places["wide"][0] + 1000, w)


class SheetTest(unittest.TestCase):
    def test_trimmed_frame_lands_where_it_was_drawn(self):
        # The engine places a trimmed frame at ((W - w) / 2 + ox, (H - h) / 2 + oy), y up.
        cases = [(0, "#ff0000"), (25, "#00ff00"), (3, "#0000ff")]
        with tempfile.TemporaryDirectory() as tmp:
            frames = {}
            for x, colour in cases:
                img = render_svg(SQUARE.replace("{x}", str(x)).replace("{c}", colour), "square")
                t, left, top = trim(img)
                frames[f"sq{x}.png"] = (t, left, top, img.width, img.height)
            write_sheet(frames, os.path.join(tmp, "s.png"), os.path.join(tmp, "s.plist"), "s.png")
            sheet = read_sheet(os.path.join(tmp, "s.plist"))
            texture = Image.open(os.path.join(tmp, "s.png"))
            self.assertEqual(sheet["metadata"]["format"], 2)
            self.assertEqual(parse_rect("{{0,0}," + sheet["metadata"]["size"][1:] + "}")[2:], texture.size)
            for x, colour in cases:
                f = sheet["frames"][f"sq{x}.png"]
                fx, fy, fw, fh = parse_rect(f["frame"])
                self.assertEqual((fw, fh), (10, 12))
                self.assertFalse(f["rotated"])
                ox, oy = (float(v) for v in f["offset"].strip("{}").split(","))
                self.assertEqual(((40 - fw) / 2 + ox, (30 - fh) / 2 + oy), (x, 30 - 4 - 12))
                self.assertEqual(parse_rect(f["sourceColorRect"])[:2], (x, 4))
                pixel = texture.getpixel((fx + 5, fy + 6))
                self.assertEqual("#%02x%02x%02x" % pixel[:3], colour)


class FilteringSafeTest(unittest.TestCase):
    """What a renderer that filters linearly reads next to a picture's edge must be the picture's own colour."""

    def test_opaque_frames_are_extruded_into_their_padding_and_never_touch(self):
        colours = {"a.png": (255, 0, 0, 255), "b.png": (0, 0, 255, 255), "c.png": (0, 200, 0, 255)}
        with tempfile.TemporaryDirectory() as tmp:
            frames = {n: (Image.new("RGBA", (9, 7), c), 0, 0, 9, 7) for n, c in colours.items()}
            write_sheet(frames, os.path.join(tmp, "s.png"), os.path.join(tmp, "s.plist"), "s.png")
            sheet = read_sheet(os.path.join(tmp, "s.plist"))
            texture = Image.open(os.path.join(tmp, "s.png")).convert("RGBA")
            for name, colour in colours.items():
                x, y, w, h = parse_rect(sheet["frames"][name]["frame"])
                ring = [(x - 1, y - 1), (x + w, y - 1), (x - 1, y + h), (x + w, y + h), (x + w // 2, y - 1),
                        (x - 1, y + h // 2), (x + w, y + h // 2), (x + w // 2, y + h)]
                for p in ring:
                    self.assertEqual(texture.getpixel(p), colour, (name, p))

    def test_see_through_pixels_take_their_neighbours_colour_and_stay_see_through(self):
        img = Image.new("RGBA", (12, 12), (0, 0, 0, 0))
        img.paste(Image.new("RGBA", (4, 4), (250, 120, 10, 255)), (4, 4))
        img.putpixel((5, 5), (10, 20, 30, 128))  # half see-through: left as it is
        out = bleed(img)

        def near(p, want):
            got = out.getpixel(p)
            self.assertEqual(got[3], want[3], p)
            # The mean goes through 8-bit blurs: a few steps off, never a different colour.
            self.assertTrue(all(abs(g - w) <= 6 for g, w in zip(got[:3], want[:3])), (p, got))
        near((3, 6), (250, 120, 10, 0))
        near((2, 2), (250, 120, 10, 0))  # two pixels out, diagonally
        self.assertEqual(out.getpixel((0, 0)), (0, 0, 0, 0), "beyond reach")
        self.assertEqual(out.getpixel((5, 5)), (10, 20, 30, 128))
        self.assertEqual(out.getchannel("A").tobytes(), img.getchannel("A").tobytes())
        opaque = Image.new("RGBA", (3, 3), (1, 2, 3, 255))
        self.assertIs(bleed(opaque), opaque)
        with tempfile.TemporaryDirectory() as tmp:
            save_png(img, os.path.join(tmp, "p.png"))
            self.assertEqual(Image.open(os.path.join(tmp, "p.png")).getpixel((3, 6)), out.getpixel((3, 6)))

    def test_tiles_are_moved_apart_and_each_extruded_with_its_own_edge(self):
        class Set:
            tile, columns, rows = 4, 3, 2
        img = Image.new("RGBA", (12, 8))
        for r in range(2):
            for c in range(3):
                img.paste(Image.new("RGBA", (4, 4), (40 * c, 100 * r, 7, 255)), (4 * c, 4 * r))
        out = spaced_tiles(img, Set)
        step = 4 + 2 * TILE_EDGE
        self.assertEqual(out.size, (3 * step, 2 * step))
        for r in range(2):
            for c in range(3):
                x0, y0 = c * step, r * step
                want = (40 * c, 100 * r, 7, 255)
                for p in [(x0, y0), (x0 + step - 1, y0 + step - 1), (x0 + 2, y0), (x0 + step - 1, y0 + 3)]:
                    self.assertEqual(out.getpixel(p), want, (r, c, p))


class PaletteAndBitesTest(unittest.TestCase):
    def test_unknown_colour_names_the_file(self):
        with self.assertRaisesRegex(ArtError, r"body\.svg: colour 'nope'"):
            fill_palette('<path fill="{nope}"/>', {"ol": "#000"}, "body.svg")

    def test_broken_svg_is_reported_not_crashed(self):
        with self.assertRaisesRegex(ArtError, "bad.svg: rsvg-convert failed"):
            render_svg("<svg><rect", "bad.svg")

    def test_jpeg_pictures_must_be_opaque_and_come_out_the_same_twice(self):
        with tempfile.TemporaryDirectory() as tmp:
            holed = Image.new("RGBA", (8, 8), (40, 120, 200, 255))
            holed.putpixel((3, 3), (0, 0, 0, 0))
            with self.assertRaisesRegex(ArtError, "bg.jpg: a JPEG picture must be opaque"):
                save_jpeg(holed, os.path.join(tmp, "x.jpg"), "bg.jpg")
            self.assertFalse(os.path.exists(os.path.join(tmp, "x.jpg")))
            sky = render_svg('<svg xmlns="http://www.w3.org/2000/svg" width="64" height="32"><rect width="64" '
                             'height="32" fill="#7cc6f2"/><circle cx="20" cy="16" r="9" fill="#ffe45a"/></svg>', "t")
            paths = [os.path.join(tmp, f"{n}.jpg") for n in (1, 2)]
            for path in paths:
                save_jpeg(sky, path, "t")
            with open(paths[0], "rb") as a, open(paths[1], "rb") as b:
                self.assertEqual(a.read(), b.read())
            with Image.open(paths[0]) as back:
                self.assertEqual((back.format, back.size), ("JPEG", (64, 32)))

    def test_each_bite_takes_more_of_the_right_side(self):
        full = SQUARE.replace("{x}", "0").replace("{c}", "#ff0000").replace('width="10"', 'width="40"')
        opaque = []
        for n in range(4):
            img = render_svg(bite(full, n, "t") if n else full, "t")
            opaque.append(sum(1 for a in img.getchannel("A").getdata() if a > 128))
        self.assertEqual(opaque, sorted(opaque, reverse=True))
        self.assertGreater(opaque[0] - opaque[3], opaque[0] // 2)


def art_tree(tmp, actor_json, parts=None, clips=None):
    """A minimal art folder with one actor, for error cases."""
    for d in ("actors", "parts", "templates"):
        os.makedirs(os.path.join(tmp, d), exist_ok=True)
    with open(os.path.join(tmp, "palette.json"), "w") as f:
        json.dump({"common": {"ol": "#2a1a10", "c": "#ff8800"}}, f)
    with open(os.path.join(tmp, "clips.json"), "w") as f:
        json.dump(clips or {}, f)
    for name, text in (parts or {}).items():
        with open(os.path.join(tmp, "parts", name), "w") as f:
            f.write(text)
    path = os.path.join(tmp, "actors", "a.json")
    with open(path, "w") as f:
        f.write(actor_json if isinstance(actor_json, str) else json.dumps(actor_json))
    return ArtTree(tmp)


BOX = SQUARE.replace("{x}", "10")
TALL = ('<svg xmlns="http://www.w3.org/2000/svg" width="20" height="60" viewBox="0 0 20 60">'
        '<rect width="20" height="60" fill="{c}"/></svg>')


def simple(**over):
    d = {"name": "a", "dir": "roles/a", "palette": "common",
         "parts": {"box": {"svg": "box.svg", "pivot": [20, 15]}},
         "bones": [{"name": "root", "displays": ["box"]}],
         "movements": [{"name": "idle", "frames": 10, "loop": True}]}
    d.update(over)
    return d


class ActorErrorsTest(unittest.TestCase):
    CASES = [
        ("malformed JSON", '{"name": "a",', r"a\.json:1"),
        ("parent defined later", simple(bones=[{"name": "a", "parent": "b"}, {"name": "b"}]), "names parent 'b'"),
        ("unknown part", simple(bones=[{"name": "root", "displays": ["nope"]}]), "unknown part 'nope'"),
        ("unknown clip", simple(movements=[{"name": "m", "frames": 4, "clips": ["gone"]}]), "unknown clip 'gone'"),
        ("track on a missing bone", simple(movements=[{"name": "m", "frames": 4, "tracks": {"x": [[0, {}]]}}]),
         "unknown bone 'x'"),
        ("movement twice", simple(movements=[{"name": "m", "frames": 2}, {"name": "m", "frames": 2}]),
         "'m' appears twice"),
        ("no movements", simple(movements=[]), "no movements"),
        ("missing name", {"dir": "x", "parts": {}, "bones": [], "movements": []}, "missing 'name'"),
        ("text where a number goes", simple(movements=[{"name": "m", "frames": 4, "tracks": {"root": [[0, {"rot": "x"}]]}}]),
         "'rot' must be a number"),
        ("keys out of order", simple(movements=[{"name": "m", "frames": 4,
                                                 "tracks": {"root": [[3, {"y": 1}], [1, {"y": 0}]]}}]), "out of order"),
        ("loop that cuts a clip short", simple(movements=[{"name": "m", "frames": 10, "loop": True, "clips": ["beat"]}]),
         "do not hold whole repeats of clip 'beat'"),
        ("fractional display", simple(movements=[{"name": "m", "frames": 4, "tracks": {"root": [[0, {"d": 0.5}]]}}]),
         "display index"),
    ]

    def test_broken_descriptions_get_a_clear_error(self):
        for label, desc, message in self.CASES:
            with self.subTest(label), tempfile.TemporaryDirectory() as tmp:
                tree = art_tree(tmp, desc, {"box.svg": BOX}, {"beat": {"frames": 4, "tracks": {"root": [[0, {"y": 0}]]}}})
                with self.assertRaisesRegex(ArtError, message):
                    tree.actors()

    def test_a_missing_drawing_names_its_path(self):
        desc = simple(parts={"box": {"svg": "gone.svg", "pivot": [1, 1]}})
        with tempfile.TemporaryDirectory() as tmp:
            tree = art_tree(tmp, desc, {"box.svg": BOX})
            with self.assertRaisesRegex(ArtError, r"parts/gone\.svg: No such file"):
                build_actor(tree, tree.actors()[0], os.path.join(tmp, "out"), exportjson.write)

    def test_displays_with_different_pivots_are_refused(self):
        desc = simple(parts={"box": {"svg": "box.svg", "pivot": [20, 15]}, "tall": {"svg": "tall.svg", "pivot": [10, 10]}},
                      bones=[{"name": "root", "displays": ["box", "tall"]}])
        with tempfile.TemporaryDirectory() as tmp:
            tree = art_tree(tmp, desc, {"box.svg": BOX, "tall.svg": TALL})
            with self.assertRaisesRegex(ArtError, "different pivots"):
                build_actor(tree, tree.actors()[0], os.path.join(tmp, "out"), exportjson.write)


class BakingTest(unittest.TestCase):
    CLIPS = {"swing": {"frames": 4, "tracks": {"root": [[0, {"rot": -10}], [2, {"rot": 10}], [4, {"rot": -10}]]}},
             "grow": {"frames": 8, "hold": True, "tracks": {"root": [[0, {"sx": 1}], [8, {"sx": 2, "alpha": 0.5}]]}},
             "blink": {"frames": 6, "tracks": {"root": [[0, {"d": 0}], [3, {"d": 1}], [6, {"d": 0}]]}}}

    def bake(self, movement, bone=None):
        desc = simple(parts={"box": {"svg": "box.svg", "pivot": [20, 15]}, "box2": {"svg": "box.svg", "pivot": [20, 15]}},
                      bones=[bone or {"name": "root", "x": 5, "rot": 30, "sx": 0.5, "alpha": 0.8, "displays": ["box", "box2"]}],
                      movements=[movement])
        with tempfile.TemporaryDirectory() as tmp:
            tree = art_tree(tmp, desc, {"box.svg": BOX}, self.CLIPS)
            out = os.path.join(tmp, "out")
            build_actor(tree, tree.actors()[0], out, exportjson.write)
            with open(os.path.join(out, "roles", "a", "a.ExportJson")) as f:
                return json.load(f)

    def test_repeating_and_held_clips_combine_into_absolute_keys(self):
        doc = self.bake({"name": "m", "frames": 12, "loop": True, "clips": ["swing", "grow"]})
        keys = {k["frame"]: k for k in doc["movements"][0]["bones"]["root"]}
        self.assertEqual(sorted(keys), [0, 2, 4, 6, 8, 10, 12])
        # Setup rotation 30 plus the swing; setup scale 0.5 times the growth, held after frame 8.
        self.assertEqual([keys[f]["rotation"] for f in (0, 2, 4, 12)], [20, 40, 20, 20])
        self.assertEqual([keys[f]["scaleX"] for f in (0, 4, 8, 12)], [0.5, 0.75, 1, 1])
        self.assertEqual(keys[12]["opacity"], 127.5)
        self.assertEqual(keys[0]["x"], 5)

    def test_display_swaps_are_named_frames_and_unset_opacity_keeps_the_setup(self):
        doc = self.bake({"name": "m", "frames": 6, "clips": ["blink"]})
        keys = doc["movements"][0]["bones"]["root"]
        self.assertEqual([(k["frame"], k.get("display")) for k in keys],
                         [(0, "a/box.png"), (3, "a/box2.png"), (6, "a/box.png")])
        self.assertTrue(all(k["opacity"] == 204 for k in keys))
        self.assertEqual(doc["bones"][0]["frame"], "a/box.png")
        self.assertEqual(doc["sheets"], [{"plist": "a0.plist", "image": "a0.png"}])

    def test_bounds_cover_the_drawn_pixels_in_y_up_points(self):
        doc = self.bake({"name": "m", "frames": 1}, {"name": "root", "x": 100, "y": 50, "displays": ["box"]})
        # The box drawing covers x 10..20, y 4..16 of a 40 x 30 canvas pivoted at (20, 15).
        self.assertEqual(doc["bounds"], [90, 49, 10, 12])


class FlyPosesTest(unittest.TestCase):
    """The flies' poses as drawn from the real art, in art points (the game shows them at about half)."""

    FLIES = ("cy1cmstandby", "cy1fs00", "cycmhuangcang", "cyfshuang00")
    DEATHS = ("cy1cmdeath1", "cy1cmdeath2", "cy1cmdadeach1")
    CELL = 300

    @classmethod
    def setUpClass(cls):
        cls.tree = ArtTree(os.path.join(REPO, "art"))
        cls.flies = {a.name: a for a in cls.tree.actors() if a.name in cls.FLIES}

    def movements(self, act, names):
        return [m for m in act.movements if m["name"] in names]

    def mask(self, act, mv, frame, only):
        pal = self.tree.palette(act.palette, act.colours)
        images = {p: self.tree.draw(act.parts[p]["svg"], pal) for p in act.parts}
        cell = draw_pose(act, images, mv, frame, 1.0, (self.CELL, self.CELL), only=only)
        return cell.getchannel("A").point(lambda v: 255 if v > 128 else 0)

    @staticmethod
    def count(mask):
        return mask.histogram()[255]

    def test_deaths_end_on_a_whole_still_fly_near_where_it_died(self):
        # The revive dialog opens when these end, over their last pose: the fly must still be
        # there at its size, not spun to a dot or dropped out of sight, and hold still to be read.
        body = lambda b: not b.get("nobounds")  # noqa: E731
        for act in self.flies.values():
            alive = self.count(self.mask(act, act.movements[0], 0, body))
            for mv in self.movements(act, self.DEATHS):
                end = mv["frames"]
                with self.subTest(actor=act.name, movement=mv["name"]):
                    last = self.mask(act, mv, end, body)
                    self.assertGreater(self.count(last), 0.8 * alive)
                    x0, y0, x1, y1 = last.getbbox()
                    # Inside a cell twice the flying fly's size, centred on the origin.
                    self.assertLess(max(abs((x0 + x1) / 2 - self.CELL / 2), abs((y0 + y1) / 2 - self.CELL / 2)), 20)
                    earlier = self.mask(act, mv, end - 10, body)
                    moved = self.count(ImageChops.logical_xor(last.convert("1"), earlier.convert("1")).convert("L"))
                    self.assertLess(moved, 0.1 * self.count(last))

    def test_silk_binds_a_caught_or_stuck_fly_but_leaves_its_face_and_colour_showing(self):
        # At half size, bands over the whole fly left only an eye and a bit of orange to see.
        silk = lambda b: b["name"] == "silk"  # noqa: E731
        face = lambda b: b["name"] in ("head", "eye")  # noqa: E731
        body = lambda b: b["name"] == "body"  # noqa: E731
        for act in self.flies.values():
            for mv in self.movements(act, ("cy1cmzhuazhu", "cy1cmzhanwang", "cy1cmzhanwang2")):
                for frame in range(0, mv["frames"], 3):
                    with self.subTest(actor=act.name, movement=mv["name"], frame=frame):
                        bands = self.mask(act, mv, frame, silk)
                        head, trunk = self.mask(act, mv, frame, face), self.mask(act, mv, frame, body)
                        self.assertLess(self.count(ImageChops.multiply(head, bands)), 0.05 * self.count(head))
                        bound = self.count(ImageChops.multiply(trunk, bands)) / self.count(trunk)
                        self.assertGreater(bound, 0.1)
                        self.assertLess(bound, 0.5)

    def test_dash_and_invincible_fly_tell_apart_by_trail_and_rim(self):
        # Both are untouchable, so they must read apart at a glance: the dash streams a flame, only
        # the invincible fly is ringed.
        for name in ("cy1cmstandby", "cy1fs00"):
            moves = {m["name"]: m for m in self.flies[name].movements}
            for movement, rim, flame in (("cy1cmchongci", False, True), ("cy1cmwudi", True, False)):
                mv = moves[movement]
                for frame in range(mv["frames"] + 1):
                    shown = {part for _, _, alpha, part in actor.pose(self.flies[name], mv, frame) if alpha > 0.5}
                    with self.subTest(actor=name, movement=movement, frame=frame):
                        self.assertEqual("shield" in shown, rim)
                        self.assertEqual("flame" in shown, flame)


class PriceTableTest(unittest.TestCase):
    def rows(self):
        return [{"id": i, "counts": 1, "valueCoin": 10 * (i + 1), "isCoin": i == 3} for i in range(6)]

    def test_the_shipped_table_reads_back_with_six_rows_in_order(self):
        with open(os.path.join(REPO, "assets", "props.json"), encoding="utf-8") as f:
            shipped = json.load(f)
        self.assertEqual([r["id"] for r in shipped], list(range(6)))
        self.assertTrue(all(r["valueCoin"] > 0 and r["counts"] >= 1 and isinstance(r["isCoin"], bool) for r in shipped))

    def test_faults_are_refused_with_the_row_named(self):
        def edit(i, **change):
            rows = self.rows()
            rows[i] = dict(rows[i], **change)
            return rows
        cases = [("five rows", self.rows()[:5], "needs 6 rows"),
                 ("free prop", edit(2, valueCoin=0), "row 2 costs 0"),
                 ("negative price", edit(0, valueCoin=-5), "row 0 costs -5"),
                 ("rows out of order", edit(4, id=5), "row 4 has id 5"),
                 ("price as text", edit(1, valueCoin="200"), "row 1: 'valueCoin' must be a whole number"),
                 ("true as a price", edit(1, valueCoin=True), "row 1: 'valueCoin' must be a whole number"),
                 ("currency as a number", edit(5, isCoin=1), "row 5: 'isCoin' must be true or false"),
                 ("no pieces", edit(3, counts=0), "row 3 sells 0 pieces"),
                 ("not a list", {"id": 0}, "needs 6 rows")]
        for what, rows, message in cases:
            with self.subTest(what):
                with self.assertRaisesRegex(TableError, message):
                    check_props(rows, "t.json")
        self.assertEqual(check_props(self.rows(), "t.json"), self.rows())


class UpToDateCompareTest(unittest.TestCase):
    def test_lists_changed_missing_and_stale_files(self):
        with tempfile.TemporaryDirectory() as made, tempfile.TemporaryDirectory() as assets:
            for root, rel, data in ((made, "same.png", b"1"), (assets, "same.png", b"1"),
                                    (made, "roles/changed.plist", b"new"), (assets, "roles/changed.plist", b"old"),
                                    (made, "new.png", b"n"), (assets, "old.png", b"o")):
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                with open(os.path.join(root, rel), "wb") as f:
                    f.write(data)
            tracked = {"same.png", "roles/changed.plist", "old.png"}
            self.assertEqual(compare(made, assets, tracked), (["roles/changed.plist"], ["new.png"], ["old.png"]))
            self.assertEqual(compare(made, made, {"same.png", "roles/changed.plist", "new.png"}), ([], [], []))


class ShippedPicturesTest(unittest.TestCase):
    """The committed pictures as the game puts them on screen."""

    def test_digit_atlas_cells_keep_clear_of_their_neighbours(self):
        # The label draws cell k from x 24k; ink on a cell's edge column shows up as a sliver on
        # the glyph beside it (a clipped sign did exactly that).
        atlas = Image.open(os.path.join(REPO, "assets", "labelatlasimg.png")).convert("RGBA").getchannel("A")
        for cell, sign in enumerate("0123456789:;"):
            for x in (24 * cell, 24 * cell + 23):
                with self.subTest(sign=sign, column=x):
                    self.assertEqual(max(atlas.getpixel((x, y)) for y in range(32)), 0)
            ink = atlas.crop((24 * cell, 0, 24 * cell + 24, 32)).getbbox()
            with self.subTest(sign=sign):
                self.assertIsNotNone(ink)

    def closed_doors(self, width):
        # The level loading scene: the left door centred at its half width, the right door (drawn
        # over it) centred at the screen width less the left door's half width.
        zhandou = os.path.join(REPO, "assets", "scence", "zhandou")
        left = Image.open(os.path.join(zhandou, "ZUO.png")).convert("RGBA")
        right = Image.open(os.path.join(zhandou, "YOU.png")).convert("RGBA")
        screen = Image.new("RGBA", (width, 480), (0, 0, 0, 0))
        half = left.width / 2
        for door, centre in ((left, half), (right, width - half)):
            layer = Image.new("RGBA", (width, 480), (0, 0, 0, 0))
            layer.paste(door, (round(centre - door.width / 2), 0))
            screen.alpha_composite(layer)
        return screen

    def test_closed_doors_cover_every_screen_width(self):
        for width in (640, 800, 854, 960):
            with self.subTest(width=width):
                alpha = self.closed_doors(width).getchannel("A")
                self.assertEqual(alpha.getextrema()[0], 255)

    def test_seal_is_whole_and_on_the_centre_at_design_width(self):
        # The loading fly plays at the screen's centre, over the seal.
        screen = self.closed_doors(800)
        red = Image.eval(screen.convert("RGB").getchannel("R"), lambda v: 255 if v > 200 else 0)
        green = Image.eval(screen.convert("RGB").getchannel("G"), lambda v: 255 if v < 110 else 0)
        seal = Image.composite(red, Image.new("L", red.size, 0), green).getbbox()
        self.assertIsNotNone(seal)
        x0, y0, x1, y1 = seal
        self.assertAlmostEqual((x0 + x1) / 2, 400, delta=1)
        self.assertAlmostEqual((y0 + y1) / 2, 240, delta=1)
        self.assertGreaterEqual(x1 - x0, 120)
        self.assertAlmostEqual(x1 - x0, y1 - y0, delta=2)

    def test_hub_countdown_and_max_sign_stand_on_the_backdrops_dark_sign(self):
        # The hub centres the backdrop on the screen and its white countdown 20 points right of the
        # middle, near the top, the max sign 30 points left of that: on any width both fall on the
        # sign board painted there, never on the pale sky.
        with Image.open(os.path.join(REPO, "assets", "scence", "mainscene", "beijing.jpg")) as bg:
            self.assertGreaterEqual(bg.size, (1067, 480))
            grey = bg.convert("L")
        middle = grey.width / 2
        for what, x0, x1, y0, y1 in (("countdown", middle + 20 - 40, middle + 20 + 40, 12, 42),
                                     ("max sign", middle - 10 - 30, middle - 10 + 30, 12, 42)):
            with self.subTest(what):
                band = grey.crop((round(x0), y0, round(x1), y1))
                self.assertLess(sum(band.getdata()) / (band.width * band.height), 90)

    def test_wheel_disc_sectors_sit_where_the_wheel_stops_the_arrow(self):
        # Prize k lies between 36(k - 1) - 18 and 36(k - 1) + 18 degrees clockwise from the top (prize 1
        # straddles the top): boundaries are outlined, middles are coloured, and the middle is open, since
        # the start button and the prize picture lie under the disc and show through it.
        import math
        with Image.open(os.path.join(REPO, "assets", "diceng.png")) as disc:
            disc = disc.convert("RGBA")
        cx, cy = disc.width / 2, disc.height / 2

        def at(degrees, radius):
            a = math.radians(degrees)
            return disc.getpixel((round(cx + radius * math.sin(a)), round(cy - radius * math.cos(a))))

        def dark(p):
            return p[3] > 200 and max(p[:3]) < 70
        self.assertEqual(disc.getpixel((round(cx), round(cy)))[3], 0)
        for k in range(10):
            with self.subTest(prize=k + 1):
                self.assertTrue(any(dark(at(36 * k + 18 + d, r)) for d in (-1, 0, 1) for r in (150, 160)))
                middle = [at(36 * k + d, 160) for d in (-8, 8)]
                self.assertTrue(all(p[3] == 255 and not dark(p) for p in middle), middle)


if __name__ == "__main__":
    unittest.main()

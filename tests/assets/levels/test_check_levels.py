#!/usr/bin/env python3
"""The level checker must reject each way a map or resource list can be broken."""

import base64
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zlib

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
TOOLS = os.path.join(REPO, "tools", "assetgen")
sys.path.insert(0, TOOLS)

import check_levels  # noqa: E402


def edit(path, pattern, replacement, count=1):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    new, n = re.subn(pattern, replacement, text, count=count, flags=re.S)
    if n == 0:
        raise AssertionError("fixture edit found no %r in %s" % (pattern, path))
    with open(path, "w", encoding="utf-8") as f:
        f.write(new)


def drop_group_objects(path, group):
    edit(path, r'(<objectgroup id="\d+" name="%s">\n(?:  <properties>\n(?:   <property [^>]*/>\n)*  </properties>\n)?)'
         r'(.*?)(</objectgroup>)' % group, r"\1\3")


def short_layer(path):
    data = base64.b64encode(zlib.compress(b"\x01\x00\x00\x00" * 10)).decode()
    edit(path, r'(<layer id="1" name="bg"[^>]*>\s*<data encoding="base64" compression="zlib">)[^<]*', r"\g<1>" + data)


def first_object(text, group):
    m = re.search(r'name="%s">.*?<object id="\d+" x="(\d+)" y="(\d+)"' % group, text, flags=re.S)
    if not m:
        raise AssertionError("fixture has no %s object" % group)
    return int(m.group(1)), int(m.group(2))


def move_onto(path, group, target, dx, dy):
    """Moves the first object of `group` to the first of `target`, shifted by (dx, dy) in Tiled's
    coordinates (y down)."""
    with open(path, encoding="utf-8") as f:
        x, y = first_object(f.read(), target)
    edit(path, r'(name="%s">.*?<object id="\d+") x="\d+" y="\d+"' % group, r'\1 x="%d" y="%d"' % (x + dx, y + dy))


# (what is broken, file, how, message the checker must give)
CASES = [
    ("missing group", "scence/map1.tmx",
     lambda p: edit(p, r'<objectgroup id="\d+" name="xlz">.*?</objectgroup>\n', ""), "object group xlz is missing"),
    ("food energy not a number", "scence/map1.tmx",
     lambda p: edit(p, r'name="eng" type="int" value="\d+"', 'name="eng" type="int" value="lots"'),
     'needs a positive whole "eng"'),
    ("food without animation name", "scence/normalmap2.tmx",
     lambda p: edit(p, r'<property name="name" value="fish"/>', ""), 'needs its animation "name"'),
    ("object beyond the map's end", "scence/map1.tmx",
     lambda p: edit(p, r'(<objectgroup id="\d+" name="zzw">\s*<object id="\d+") x="\d+"', r'\1 x="999999"'),
     "lies outside the map"),
    ("object above the screen", "scence/hardmap5.tmx",
     lambda p: edit(p, r'(<objectgroup id="\d+" name="xlz">.*?<object id="\d+" x="\d+") y="\d+"', r'\1 y="-30"'),
     "lies outside the map"),
    ("food out of the fly's reach", "scence/hardmap1.tmx",
     lambda p: edit(p, r'(name="rou">\s*<properties>.*?</properties>\s*<object id="\d+" x="\d+") y="\d+"', r'\1 y="2"'),
     "out of the fly's reach"),
    ("frog without its pipe flag", "scence/map2.tmx",
     lambda p: edit(p, r'<properties>\s*<property name="isupgz" type="int" value="\d"/>\s*</properties>\s*', ""),
     'needs "isupgz" 0 or 1'),
    ("pipe frog away from any pipe", "scence/map2.tmx",
     lambda p: edit(p, r'(<objectgroup id="\d+" name="g">\s*<object id="\d+") x="\d+"', r'\1 x="40"'),
     "is tied to a pipe but sits on none"),
    ("spider down order under the wrong name", "scence/map3.tmx",
     lambda p: edit(p, r'(name="swz">\s*<properties>\s*<property name=)"1"', r'\1"2"'), "down order goes in property"),
    ("truncated map", "scence/map4.tmx",
     lambda p: edit(p, r"</objectgroup>\n</map>\n$", "</objectgr"), "cannot read"),
    ("corrupt layer data", "scence/map5.tmx",
     lambda p: edit(p, r'(<data encoding="base64" compression="zlib">)[^<]{8}', r"\1AAAAAAAA"), "layer bg:"),
    ("layer shorter than the map", "scence/map6.tmx", short_layer, "holds 10 tiles"),
    ("pipes without their cover layer", "scence/map2.tmx",
     lambda p: edit(p, r'<layer id="\d+" name="sgw".*?</layer>\n', ""), 'need the "sgw" layer'),
    ("too short a level", "scence/map7.tmx",
     lambda p: edit(p, r'(<map [^>]*) width="\d+"', r'\1 width="60"'), "outside 90..180 s"),
    ("easy level that starves a good eater", "scence/map3.tmx",
     lambda p: [drop_group_objects(p, g) for g in ("fish", "rou")], "a player eating every food drops to"),
    ("tutorial that skips a kind", "scence/map0.tmx",
     lambda p: drop_group_objects(p, "ps"), "missing ps"),
    ("sweet on a piece of food", "scence/map1.tmx", lambda p: move_onto(p, "xw", "fish", 30, 10),
     "overlaps xw"),
    # The stream hangs 330 points above the sewage object, so a sweet there looks clear of the object.
    ("sweet in a sewage stream", "scence/tiaozhan1.tmx", lambda p: move_onto(p, "xw", "ps", 4, -300),
     "overlaps xw"),
    ("food on a web", "scence/normalmap2.tmx", lambda p: move_onto(p, "rou", "zzw", 90, 60), "overlaps zzw"),
    # 300 points from a frog on the ground: outside its drawing, inside the 350 it sees.
    ("food a frog watches", "scence/map2.tmx", lambda p: move_onto(p, "fish", "qw", 300, -40),
     "within the reach of the frog"),
    ("tile set that lies about its image", "scence/tiles_side.tsx",
     lambda p: edit(p, r'width="336"', 'width="640"'), "the tile set says"),
    ("animation list missing a hazard", "map1.json",
     lambda p: edit(p, r'\{\s*"1": "[^"]*xunluozhu0.png",[^}]*\},?', ""), "does not load xunluozhu"),
    ("image list missing the tile image", "mapjpg8.json",
     lambda p: edit(p, r'"scence/tiles_turned.png"', '"scence/nothing.png"'), "does not load scence/tiles_turned.png"),
    ("list element with a number", "hardjpg2.json",
     lambda p: edit(p, r'"1": "scence/tiles_side.png"', '"1": 7'), "must be a text"),
]


class CheckerRejectsBrokenLevels(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="flyfeast-levels-")
        cls.good = os.path.join(cls.tmp, "good")
        subprocess.run([sys.executable, os.path.join(TOOLS, "build_levels.py"), cls.good], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def run_checker(self, assets):
        checker = check_levels.Checker(assets, require_art=False)
        checker.run()
        return checker.errors

    def test_generated_levels_pass(self):
        self.assertEqual(self.run_checker(self.good), [])

    def test_each_fault_is_reported(self):
        for label, rel, breaker, message in CASES:
            with self.subTest(label):
                bad = os.path.join(self.tmp, "bad")
                shutil.rmtree(bad, ignore_errors=True)
                shutil.copytree(self.good, bad)
                breaker(os.path.join(bad, rel))
                errors = self.run_checker(bad)
                self.assertTrue(any(message in e for e in errors),
                                "%s: expected %r among\n%s" % (label, message, "\n".join(errors)))

    def test_missing_art_is_an_error_only_when_asked(self):
        lenient = check_levels.Checker(self.good, require_art=False)
        strict = check_levels.Checker(self.good, require_art=True)
        lenient.run()
        strict.run()
        self.assertEqual(lenient.errors, [])
        # The character art comes from another generator; the temporary folder has none of it.
        self.assertTrue(any("roles/" in e and "does not exist" in e for e in strict.errors))


if __name__ == "__main__":
    unittest.main()

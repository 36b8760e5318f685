#!/usr/bin/env python3
"""Tests of the UI generator: the faults its screen checks catch, style expansion, and the picture templates."""
import json
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tools", "assetgen"))

from fflib.raster import ArtError  # noqa: E402
from ui_files import UiError, build_screens, text_width  # noqa: E402
from ui_pictures import _atlas_svg, fill_sums, fill_tokens  # noqa: E402

SIZES = {"btn.png": (200, 76), "small.png": (200, 40), "card.png": (400, 300), "icon.png": (40, 40)}
STYLES = {"btn": {"type": "button", "normal": "btn.png", "title": {"fontSize": 30, "color": [255, 255, 255]}}}


def card(*children):
    return {"type": "panel", "name": "Panel_root", "_free": True, "size": [800, 480], "children": [
        {"type": "image", "name": "ImageView_card", "picture": "card.png", "position": [400, 240],
         "children": list(children)}]}


class Screens(unittest.TestCase):
    def build(self, root, safe=(80, 0, 720, 480)):
        """Builds one screen from a throw-away source folder; returns the UI file's JSON."""
        with tempfile.TemporaryDirectory() as tmp:
            src = os.path.join(tmp, "ui")
            os.makedirs(os.path.join(src, "screens"))
            with open(os.path.join(src, "styles.json"), "w", encoding="utf-8") as f:
                json.dump(STYLES, f)
            with open(os.path.join(src, "screens", "s.json"), "w", encoding="utf-8") as f:
                json.dump({"file": "x/s.json", "safe": list(safe), "root": root}, f, ensure_ascii=False)
            out = os.path.join(tmp, "out")
            self.assertEqual(build_screens(src, out, SIZES, [out]), ["x/s.json"])
            with open(os.path.join(out, "x", "s.json"), encoding="utf-8") as f:
                return json.load(f)

    def test_a_good_screen_merges_styles_and_drops_the_check_hints(self):
        doc = self.build(card({"style": "btn", "name": "Button_ok", "position": [200, 80], "title": {"text": "复活"}},
                              {"type": "label", "name": "Label_x", "text": "", "fontSize": 24, "area": [300, 34],
                               "position": [200, 200], "_room": "暂未开放，敬请期待！ "},
                              {"type": "label", "name": "Label_w", "text": "", "fontSize": 20, "area": [180, 52],
                               "position": [200, 120], "_room": "每次游戏都会消耗一块奶酪哦！ "}))
        self.assertEqual(doc["version"], 1)
        self.assertEqual(doc["designSize"], [800, 480])
        button, label, _ = doc["root"]["children"][0]["children"]
        self.assertEqual(button["title"], {"fontSize": 30, "color": [255, 255, 255], "text": "复活"})
        self.assertEqual(button["normal"], "btn.png")
        self.assertNotIn("style", button)
        self.assertNotIn("_room", label)
        self.assertNotIn("_free", doc["root"])

    def test_faults_are_refused_with_the_widget_named(self):
        cases = [
            ("short button", card({"type": "button", "name": "Button_s", "normal": "small.png", "position": [200, 150]}),
             "Button_s' is 40 points tall"),
            ("scaled-down button", card({"style": "btn", "name": "Button_z", "scale": [1, 0.8], "position": [200, 150]}),
             "Button_z' is 60.8 points tall"),
            ("small text", card({"type": "label", "name": "Label_t", "text": "小", "fontSize": 16, "position": [200, 150]}),
             "Label_t' fontSize 16"),
            ("small title", card({"style": "btn", "name": "Button_t", "title": {"text": "好", "fontSize": 18},
                                  "position": [200, 150]}), "title.fontSize 18"),
            ("long title", card({"style": "btn", "name": "Button_l", "title": {"text": "这是一个很长的标题"},
                                 "position": [200, 150]}), "title of 'Button_l' does not fit"),
            ("no room", card({"type": "label", "name": "Label_r", "text": "", "fontSize": 28, "area": [200, 40],
                              "position": [200, 150], "_room": ["金币不足 ", "暂未开放，敬请期待！ "]}),
             "no room for '暂未开放，敬请期待！ '"),
            ("room too low", card({"type": "label", "name": "Label_h", "text": "", "fontSize": 28, "area": [300, 24],
                                   "position": [200, 150], "_room": "金币"}), "no room for '金币'"),
            ("too few lines to wrap into", card({"type": "label", "name": "Label_v", "text": "", "fontSize": 20,
                                                 "area": [180, 40], "position": [200, 150],
                                                 "_room": "每次游戏都会消耗一块奶酪哦！ "}),
             "no room for '每次游戏都会消耗一块奶酪哦！ '"),
            ("room without area", card({"type": "label", "name": "Label_a", "text": "", "position": [200, 150],
                                        "_room": "x"}), "not a label with an area"),
            ("number off its plate", card({"type": "image", "name": "ImageView_p", "picture": "small.png",
                                           "position": [200, 150], "children": [
                                               {"type": "atlaslabel", "name": "LabelAtlas_n", "atlas": "icon.png",
                                                "cellWidth": 24, "cellHeight": 32, "string": "0", "_room": "9999999",
                                                "anchor": [0, 0.5], "position": [40, 20]}]}),
             "'LabelAtlas_n' showing '9999999' runs off its parent"),
            ("off the narrow screen", card({"type": "image", "name": "ImageView_o", "picture": "icon.png",
                                            "position": [-150, 150]}), "ImageView_o' spans (30, 220)-(70, 260)"),
            ("turned off screen", card({"type": "panel", "name": "Panel_t", "size": [300, 20], "position": [200, 20],
                                        "rotation": -90, "children": [
                                            {"type": "image", "name": "ImageView_deep", "picture": "icon.png",
                                             "position": [420, 10]}]}), "ImageView_deep' spans (370, 510)-(410, 550)"),
            ("overlapping buttons", card({"style": "btn", "name": "Button_a", "position": [150, 100]},
                                         {"style": "btn", "name": "Button_b", "position": [250, 100]}),
             "Button_b' overlaps the touch area of 'Button_a'"),
            ("missing picture", card({"type": "image", "name": "ImageView_m", "picture": "nowhere.png"}),
             "picture 'nowhere.png' is made by no generator"),
            ("sheet frame", card({"type": "image", "name": "ImageView_f", "picture": {"frame": "a.png"}}),
             "sheet frames are not used"),
            ("unknown type", card({"type": "spinner", "name": "S"}), "unknown type 'spinner'"),
            ("unknown style", card({"style": "fancy", "name": "S"}), "no style 'fancy'"),
        ]
        for what, root, message in cases:
            with self.subTest(what):
                with self.assertRaises(UiError) as got:
                    self.build(root)
                self.assertIn(message, str(got.exception))
                self.assertIn("screens/s.json", str(got.exception))

    def test_hidden_and_untouchable_widgets_may_overlap_buttons(self):
        # The revive card stacks the free and paid plates; the HUD's progress slider is not a control.
        self.build(card({"style": "btn", "name": "Button_a", "position": [150, 100]},
                        {"style": "btn", "name": "Button_b", "position": [250, 100], "visible": False},
                        {"type": "slider", "name": "Slider_s", "bar": "small.png", "touchEnabled": False,
                         "position": [200, 100]}))

    def test_text_width_counts_chinese_as_square(self):
        self.assertEqual(text_width("金币不足", 20), 80)
        self.assertAlmostEqual(text_width("100%", 20), 46.4)


class PictureTemplates(unittest.TestCase):
    def test_sums_and_tokens_fill_one_template_for_every_size(self):
        values = {"w": 120, "h": 40, "ol": "#2a1a10", "fill": "{ol}"}
        text = fill_sums('<rect width="{= w - 8}" height="{= h / 2 + 1}" fill="{fill}"/>', values, "t")
        self.assertEqual(fill_tokens(text, values, "t"), '<rect width="112" height="21" fill="#2a1a10"/>')

    def test_broken_templates_are_refused(self):
        cases = [
            (lambda: fill_sums("{= __import__('os') }", {}, "t"), "only sums"),
            (lambda: fill_sums("{= w - }", {"w": 1}, "t"), "is not a sum"),
            (lambda: fill_sums("{= w * 2 }", {"w": "wide"}, "t"), "only sums"),
            (lambda: fill_tokens("{a}", {"a": "{b}", "b": "{a}"}, "t"), "loop"),
            (lambda: fill_tokens("{nope}", {}, "t"), "'{nope}' has no value"),
            (lambda: _atlas_svg({"atlas": ["0"] * 10, "cell": [20, 28]}, "t"), "12 cells"),
        ]
        for make, message in cases:
            with self.subTest(message):
                with self.assertRaises(ArtError) as got:
                    make()
                self.assertIn(message, str(got.exception))

    def test_atlas_cells_sit_on_their_grid_and_empty_cells_draw_nothing(self):
        svg = _atlas_svg({"atlas": [str(i) for i in range(10)] + ["米", ""], "cell": [20, 28]}, "t")
        self.assertIn('width="240" height="28"', svg)
        self.assertIn('x="210"', svg)      # cell 10, ":" drawn as 米
        self.assertNotIn('x="230"', svg)   # cell 11 left empty
        self.assertEqual(svg.count("<text"), 11)


if __name__ == "__main__":
    unittest.main()

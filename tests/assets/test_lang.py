#!/usr/bin/env python3
"""The language tables against the sources: every Chinese text the player can see has its English form, and the
generator's translation of worded pictures fits them or says why not."""
import os
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "assetgen"))

import lang_texts  # noqa: E402
from fflib.raster import ArtError  # noqa: E402
from lang_pictures import fitted_size, translate_svg  # noqa: E402
from ui_files import text_width  # noqa: E402


class EveryTextHasEnglish(unittest.TestCase):
    def test_no_chinese_text_lacks_an_english_entry(self):
        table = lang_texts.load_table(os.path.join(ROOT, "art", "lang", "en.json"))
        gaps = lang_texts.missing(ROOT, table)
        listing = "\n".join(f"  {text!r} ({', '.join(sorted(set(where)))})" for text, where in gaps)
        self.assertFalse(gaps, f"{len(gaps)} Chinese texts have no English entry in art/lang/en.json:\n{listing}")

    def test_the_finder_sees_code_screens_and_pictures(self):
        # Texts from each kind of source, so a finder that stops reading one fails here, not silently.
        found = lang_texts.all_texts(ROOT)
        for text, source in (("金币不足 ", "Classes/Menus/CModalDialogShop.cpp"),
                             ("暂停", "art/ui/screens/pause.json"),
                             ("第|chapter", "art/ui/screens/hud.json"),
                             ("抽奖", "art/ui/pictures.json: glyph wheelStart"),
                             ("米", "art/ui/pictures.json: scence/fightUI_1/num_juli.png"),
                             ("已领取", "art/ui/parts/stamp.svg")):
            self.assertIn(text, found)
            self.assertIn(source, found[text])
        self.assertNotIn("中文", found)

    def test_comments_are_not_texts(self):
        src = '// "注释" in a comment\nconst char* k = "真的"; /* "也是注释" */\n'
        with tempfile.TemporaryDirectory() as tmp:
            os.makedirs(os.path.join(tmp, "Classes", "Data"))
            with open(os.path.join(tmp, "Classes", "Data", "X.cpp"), "w", encoding="utf-8") as f:
                f.write(src)
            self.assertEqual(sorted(lang_texts.code_texts(tmp)), ["真的"])


class Lookup(unittest.TestCase):
    TABLE = {"金币不足": "Not enough coins", "第|level": "Level", "第": "No."}

    def test_cases(self):
        for text, shown in (("金币不足", "Not enough coins"),
                            ("金币不足 ", "Not enough coins "),     # the space a text ends in stays
                            (" 金币不足 ", " Not enough coins "),
                            ("第|level", "Level"),
                            ("第|chapter", None),                   # a second meaning needs its own entry
                            ("宝石不足", None)):
            self.assertEqual(lang_texts.lookup(self.TABLE, text), shown, text)

    def test_base_text_drops_the_id(self):
        self.assertEqual(lang_texts.base_text("第|chapter"), "第")
        self.assertEqual(lang_texts.base_text("暂停"), "暂停")


class PictureWords(unittest.TestCase):
    TABLE = {"抽奖": "Spin", "点一下屏幕继续": "Tap the screen to go on and on and on and on"}

    def test_a_short_word_keeps_its_size_and_a_long_one_shrinks_to_fit(self):
        svg = "<svg width='104'><text x='52' text-anchor='middle' font-size='30'>抽奖</text></svg>"
        self.assertIn(">Spin</text>", translate_svg(svg, self.TABLE, "t", 104))
        self.assertIn("font-size='30'", translate_svg(svg, self.TABLE, "t", 104))
        shrunk = translate_svg(svg, {"抽奖": "Spinning"}, "t", 104)
        self.assertNotIn("font-size='30'", shrunk)
        size = fitted_size("Spinning", 30, 104 - 8, "t")
        self.assertLess(size, 30)
        self.assertAlmostEqual(text_width("Spinning", size), 104 - 8, places=3)

    def test_a_word_that_cannot_fit_or_has_no_entry_is_refused(self):
        svg = "<svg width='120'><text x='60' text-anchor='middle' font-size='22'>点一下屏幕继续</text></svg>"
        with self.assertRaisesRegex(ArtError, "only"):
            translate_svg(svg, self.TABLE, "t", 120)
        with self.assertRaisesRegex(ArtError, "no translation"):
            translate_svg("<svg><text x='0' font-size='20'>确定</text></svg>", self.TABLE, "t", 100)

    def test_numbers_and_latin_are_left_alone(self):
        svg = "<svg><text x='10' font-size='20'>×2</text><text x='10' font-size='20'>MAX</text></svg>"
        self.assertEqual(translate_svg(svg, {}, "t", 100), svg)


if __name__ == "__main__":
    unittest.main()

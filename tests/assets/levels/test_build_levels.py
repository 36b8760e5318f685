#!/usr/bin/env python3
"""A level's per-difficulty tuning reaches the maps of that difficulty only."""

import json
import os
import sys
import unittest

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
TOOLS = os.path.join(REPO, "tools", "assetgen")
sys.path.insert(0, TOOLS)

import build_levels  # noqa: E402
import levels_layout  # noqa: E402

LEVEL = {"theme": "side", "seconds": 100, "seed": 111, "kinds": {"zzw": 3, "xlz": 2},
         "pieces": [["web_gate", 0.3]],
         "by_difficulty": {"hard": {"hazard_scale": 2.0, "bubbles": {"ys": 5}}}}


def hazards_and_bubbles(desc, difficulty):
    rules = build_levels.load("rules.json")
    pieces = build_levels.load("setpieces.json")
    d = build_levels.description_for(desc, 1, difficulty)
    speed = rules["fly_speed"]
    seed = int(d["seed"]) * 10 + build_levels.DIFFICULTY_INDEX[difficulty]
    level = levels_layout.layout(d, rules, pieces, difficulty, 1, speed, seed)
    return len(level.hazards()), sum(1 for o in level.objects if o["kind"] == "ys")


class PerDifficultyTuning(unittest.TestCase):
    def test_the_tuned_difficulty_takes_its_keys_and_the_others_keep_the_shared_ones(self):
        for difficulty, scale in (("easy", None), ("normal", None), ("hard", 2.0)):
            d = build_levels.description_for(LEVEL, 1, difficulty)
            self.assertEqual(d.get("hazard_scale"), scale, difficulty)
            self.assertNotIn("by_difficulty", d, difficulty)
            self.assertEqual(d["kinds"], LEVEL["kinds"], difficulty)
            self.assertEqual(d["number"], 1)

    def test_the_tuning_changes_what_the_map_holds(self):
        untuned = {k: v for k, v in LEVEL.items() if k != "by_difficulty"}
        plain_hazards, plain_bubbles = hazards_and_bubbles(untuned, "hard")
        tuned_hazards, tuned_bubbles = hazards_and_bubbles(LEVEL, "hard")
        self.assertGreater(tuned_hazards, plain_hazards)
        self.assertGreater(tuned_bubbles, plain_bubbles)
        # The other difficulties come out exactly as without the entry.
        self.assertEqual(hazards_and_bubbles(LEVEL, "normal"), hazards_and_bubbles(untuned, "normal"))

    def test_a_malformed_entry_is_refused_with_the_level_named(self):
        for bad, message in (({"extreme": {"hazard_scale": 3}}, "names no difficulty extreme"),
                             ({"hard": 3}, "must map difficulties to objects"),
                             ([1, 2], "must map difficulties to objects")):
            with self.subTest(bad=bad):
                with self.assertRaisesRegex(ValueError, "level 1: by_difficulty " + message):
                    build_levels.description_for(dict(LEVEL, by_difficulty=bad), 1, "easy")


if __name__ == "__main__":
    unittest.main()

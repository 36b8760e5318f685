#!/usr/bin/env python3
"""Every sound the game plays exists under its exact name, decodes, and behaves as its use needs:
short effects, loops that start and end at silence, music quieter than a shout."""

import os
import subprocess
import sys
import unittest

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
MUSIC = os.path.join(REPO, "assets", "music")

EFFECTS = ["NPCcangying.ogg", "anniu.ogg", "beiwang.ogg", "bianshen.ogg", "daxiao.ogg", "dazhuanpan.ogg",
           "drop.ogg", "eat.ogg", "eatsweet.ogg", "fail.ogg", "findfood.ogg", "froggongji.ogg", "fuHuo.ogg",
           "muou.ogg", "pengzhuang.ogg", "penqi.ogg", "penshui.ogg", "sawangzhugongji.ogg", "shengji.ogg",
           "start.ogg", "xuanyun.ogg", "xunluogongji.ogg", "yinshen.ogg"]
# Played looped by the game: the frog's croak, the patrolling spider, and the three tunes.
LOOPS = ["frog.ogg", "xunluozhu.ogg", "begin_bj.ogg", "guanQiaBJ.ogg", "juqing.mp3"]
TUNES = ["begin_bj.ogg", "guanQiaBJ.ogg", "juqing.mp3"]


def samples(name):
    """The decoded samples as floats in -1..1 (mono)."""
    raw = subprocess.run(["sox", os.path.join(MUSIC, name), "-t", "f32", "-c", "1", "-"],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=True).stdout
    import array
    data = array.array("f")
    data.frombytes(raw[: len(raw) // 4 * 4])
    return data, int(subprocess.run(["soxi", "-r", os.path.join(MUSIC, name)], stdout=subprocess.PIPE,
                                    text=True, check=True).stdout)


class Sounds(unittest.TestCase):
    def test_every_name_decodes_with_a_sensible_length(self):
        for name, longest in [(n, 3.0) for n in EFFECTS] + [(n, 2.0) for n in LOOPS[:2]] + [(n, 30.0) for n in TUNES]:
            with self.subTest(name):
                data, rate = samples(name)
                seconds = len(data) / rate
                self.assertGreater(seconds, 0.02)
                self.assertLessEqual(seconds, longest)
                peak = max(abs(v) for v in data)
                self.assertGreater(peak, 0.05, "silent")
                self.assertLess(peak, 0.6, "too loud next to the other sounds")

    def test_loops_start_and_end_at_silence(self):
        for name in LOOPS:
            with self.subTest(name):
                data, rate = samples(name)
                # The wrap from the last sample to the first must not jump: both ends sit at silence
                # (the first beat may start right after; that onset is the music's own).
                edge = rate // 2000  # half a millisecond
                self.assertLess(max(abs(v) for v in data[:edge]), 0.02)
                self.assertLess(max(abs(v) for v in data[-edge:]), 0.02)
                self.assertLess(abs(data[-1] - data[0]), 0.02)

    def test_tunes_are_quieter_than_the_effects(self):
        def rms(name):
            data, _ = samples(name)
            return (sum(v * v for v in data) / len(data)) ** 0.5
        loudest_tune = max(rms(n) for n in TUNES)
        typical_effect = sorted(rms(n) for n in EFFECTS)[len(EFFECTS) // 2]
        self.assertLess(loudest_tune, typical_effect)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""bench/sprt.py against values computed another way: Newton's method on the
whole stationarity system of the constrained likelihood (five probabilities
and two multipliers, in 50 digits), and for the first row by hand (mean 0.5,
variance 0.075, 100 pairs: 0.5 + 1.96 * sqrt(0.075 / 100) = 0.55368, which
is +37.44 Elo)."""

import contextlib
import io
import math
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import sprt  # noqa: E402

# counts of pairs scoring 0, 0.5, 1, 1.5, 2; ELO0, ELO1; LLR; Elo, low, high
TABLE = [
    ([10, 20, 40, 20, 10], 0, 5, -0.03450685095, 0.0, -37.44206, 37.44206),
    ([5, 30, 120, 40, 5], 0, 5, 0.3710499755, 8.6876999, -9.1305403, 26.551788),
    ([0, 3, 10, 6, 1], 0, 15, 0.6157276959, 43.657788, -14.935182, 104.85661),  # a count of 0
    ([20, 100, 400, 150, 30], -5, 0, 3.510918664, 17.386278, 7.135228, 27.667671),
    ([40, 230, 600, 280, 50], 0, 15, 2.168153387, 10.136413, 1.7842703, 18.500286),
]


def run(*arguments):
    output = io.StringIO()
    with contextlib.redirect_stdout(output):
        sprt.main([str(a) for a in arguments])
    return output.getvalue().splitlines()


class SprtTest(unittest.TestCase):
    def test_llr_and_elo_interval(self):
        for counts, elo0, elo1, llr, elo, low, high in TABLE:
            with self.subTest(counts=counts):
                self.assertAlmostEqual(sprt.llr(counts, elo0, elo1), llr, places=7)
                for value, expected in zip(sprt.elo_interval(counts), (elo, low, high)):
                    self.assertAlmostEqual(value, expected, places=4)

    def test_bounds(self):
        self.assertAlmostEqual(sprt.sprt_bounds(0.05, 0.05)[0], -math.log(19))
        self.assertAlmostEqual(sprt.sprt_bounds(0.05, 0.05)[1], math.log(19))
        self.assertEqual([round(b, 4) for b in sprt.sprt_bounds(0.05, 0.1)], [-2.2513, 2.8904])

    def test_report_and_decision(self):
        self.assertEqual(run("--sprt", -5, 0, 20, 100, 400, 150, 30), [
            "pentanomial 20 / 100 / 400 / 150 / 30 (pairs scoring 0, 0.5, 1, 1.5, 2), 700 pairs",
            "Elo +17.4, 95%: +7.1 to +27.7",
            "LLR 3.51 (-2.94, 2.94) [-5, 0]",
            "H1 accepted"])
        self.assertEqual(run("--sprt", 20, 40, 20, 100, 400, 150, 30)[-1], "H0 accepted")
        self.assertEqual(run("--sprt", 0, 15, 5, 30, 120, 40, 5)[-1], "LLR 0.21 (-2.94, 2.94) [0, 15]")  # no decision
        self.assertEqual(run(1, 0, 0, 0, 3)[1], "Elo +190.8, 95%: -126.4 and above")
        self.assertEqual(run(0, 0, 0, 0, 2)[1], "Elo unbounded (every pair won)")

    def test_game_summary(self):
        cases = [
            ((31, 5, 4), ["score 33.5 of 40 (83.8%)", "Elo difference: +285 +/- 146 (95%)"]),
            ((5, 10, 5), ["score 10.0 of 20 (50.0%)", "Elo difference: +0 +/- 111 (95%)"]),
            ((38, 0, 2), ["score 38.0 of 40 (95.0%)", "Elo difference: +512 (error margin unbounded at 40 games)"]),
            ((0, 0, 3), ["score 0.0 of 3 (0.0%)", "Elo difference: unbounded (every game lost)"]),
            ((0, 0, 0), ["no finished game"]),
        ]
        for games, lines in cases:
            with self.subTest(games=games):
                self.assertEqual(run("--games", *games), lines)


if __name__ == "__main__":
    unittest.main()

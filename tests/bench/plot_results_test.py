#!/usr/bin/env python3
"""The reading of docs/results.md that bench/plot_results.py draws from."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
import plot_results  # noqa: E402

RECORD = """# Results

## Against Debian's engines

| date | build | opponent | games | wins / draws / losses | score | Elo (95%) |
|---|---|---|---|---|---|---|
| 2027-01-03 | `b` | phalanx | 40 | 31 / 5 / 4 | 33.5 / 40 | +285 (+180 to +470) |
| 2027-01-02 | `a` | phalanx | 40 | 33 / 5 / 2 | 35.5 / 40 | +359 (+248 to +596) |
| 2027-01-02 | `a` | fairymax, both pondering | 20 | 18 / 2 / 0 | 19 / 20 | +512 (+353 and above) |
| 2026-12 | classic | fairymax | 10 | | 4 / 10 | |

## Self-play tests

| date | build | change | against | bench | bounds | pairs | pentanomial | LLR | Elo (95%) | result |
|---|---|---|---|---|---|---|---|---|---|---|
| 2027-01-03 | `c` | late | `b` | 1 | [0, 15] | 9 | 1 / 1 / 1 / 1 / 1 | 2.95 | +25.0 (+6.7 to +43.5) | H1 accepted, kept |
| 2027-01-03 | on `b` | tried | `b` | 1 | [0, 15] | 9 | 1 / 1 / 1 / 1 / 1 | −3.02 | −13.4 (−33.5 to +6.5) | H0 accepted, not kept |
| 2027-01-02 | `b` | early | `a` | 1 | [0, 15] | 9 | 1 / 1 / 1 / 1 / 1 | 3.01 | +32.3 (+10.9 to +54.1) | H1 accepted, kept |
"""


class PlotResultsTest(unittest.TestCase):
    def setUp(self):
        self.lines = RECORD.splitlines()

    def test_the_newest_build_of_each_opponent_with_its_interval(self):
        matches = plot_results.newest_per_opponent(plot_results.section_table(self.lines, plot_results.MATCHES))
        self.assertEqual(matches, [("phalanx", "b", (285, 180, 470)), ("fairymax", "a", (512, 353, None))])

    def test_the_kept_gains_oldest_first(self):
        gains = plot_results.kept_gains(plot_results.section_table(self.lines, plot_results.SELF_PLAY))
        self.assertEqual(gains, [("b", (32.3, 10.9, 54.1)), ("c", (25.0, 6.7, 43.5))])

    def test_the_record_itself_reads(self):
        with open(plot_results.DEFAULT_RECORD, encoding="utf-8") as file:
            lines = file.read().splitlines()
        self.assertTrue(plot_results.newest_per_opponent(plot_results.section_table(lines, plot_results.MATCHES)))
        self.assertTrue(plot_results.kept_gains(plot_results.section_table(lines, plot_results.SELF_PLAY)))


if __name__ == "__main__":
    unittest.main()

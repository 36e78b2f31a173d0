import contextlib
import io
import os
import unittest

import numpy as np

from trainer import evaluate, netfile, quantized
from trainer.features import FenError, feature_index, output_bucket, parse_fen, WHITE, BLACK
from trainer.fixtures import FIXTURES, expected_lines, read_fens

FIXTURE_DIR = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "nnue")
PAWN, ROOK = 0, 3
E2 = 12


def hand_net(activation):
    """A net that sees only White's pawn on e2: unit 0 from White's side (100), unit 1 from Black's (50)."""
    hidden = 16
    feature_weights = np.zeros((768, hidden), dtype=np.int16)
    feature_weights[feature_index(WHITE, WHITE, PAWN, E2), 0] = 100
    feature_weights[feature_index(BLACK, WHITE, PAWN, E2), 1] = 50
    output_weights = np.zeros((1, 2 * hidden), dtype=np.int16)
    output_weights[0, [0, 1, hidden, hidden + 1]] = [2, 5, 3, 9]
    return netfile.QuantizedNet(hidden, 1, activation, 255, 64, 400, feature_weights, np.zeros(hidden, np.int16),
                                output_weights, np.array([-1000], dtype=np.int32))


class FeatureTest(unittest.TestCase):
    def test_feature_index_flips_the_board_and_the_sides_for_black(self):
        self.assertEqual(feature_index(WHITE, WHITE, PAWN, E2), 12)
        self.assertEqual(feature_index(BLACK, WHITE, PAWN, E2), 384 + 52)
        self.assertEqual(feature_index(BLACK, BLACK, ROOK, 63), 3 * 64 + 7)
        self.assertEqual(feature_index(WHITE, BLACK, 5, 60), 384 + 5 * 64 + 60)

    def test_output_bucket_by_men(self):
        for men, buckets, bucket in [(2, 1, 0), (32, 1, 0), (5, 8, 0), (6, 8, 1), (31, 8, 7), (32, 8, 7),
                                     (17, 2, 0), (18, 2, 1), (32, 3, 2), (32, 16, 15), (3, 16, 0)]:
            self.assertEqual(output_bucket(men, buckets), bucket, (men, buckets))

    def test_malformed_fens_are_refused(self):
        for fen in ["", "8/8/8/8/8/8/8/8 w", "4k3/8/8/8/8/8/8/4K3", "4k3/8/8/8/8/8/8/4K3 x", "4k3/9/8/8/8/8/8/4K3 w",
                    "4k3/8/8/8/8/8/8/4KK2 w", "4k3/8/8/8/8/8/8/4K2X w", "4k3/8/8/8/8/8/8/4K3p w",
                    "4k3/8/8/8/8/8/8 w"]:
            with self.subTest(fen), self.assertRaises(FenError):
                parse_fen(fen)


class IntegerForwardTest(unittest.TestCase):
    def test_hand_computed_outputs_truncate_toward_zero(self):
        white, black = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1"
        cases = [
            # us = White's view (unit 0 = 100), them = Black's (unit 1 = 50): 2 * 100 + 9 * 50 - 1000
            (netfile.CRELU, white, -350, -8),
            (netfile.CRELU, black, 5 * 50 + 3 * 100 - 1000, -11),
            # (100 * 100 * 2 + 50 * 50 * 9) / 255 = 166.67, truncated
            (netfile.SCRELU, white, 166 - 1000, -20),
            (netfile.SCRELU, black, (50 * 50 * 5 + 100 * 100 * 3) // 255 - 1000, -20),
        ]
        for activation, fen, output, centipawns in cases:
            with self.subTest(activation=activation, fen=fen):
                net = hand_net(activation)
                self.assertEqual(quantized.output(net, parse_fen(fen)), output)
                self.assertEqual(quantized.evaluate(net, parse_fen(fen)), centipawns)

    def test_truncating_division_rounds_toward_zero(self):
        for numerator, denominator, quotient in [(7, 2, 3), (-7, 2, -3), (7, -2, -3), (-7, -2, 3), (0, 5, 0),
                                                 (-1, 255, 0)]:
            self.assertEqual(quantized.truncating_division(numerator, denominator), quotient)

    def test_accumulator_leaving_int16_is_an_error(self):
        net = hand_net(netfile.CRELU)
        net.feature_weights[feature_index(WHITE, WHITE, PAWN, E2), 0] = 32767
        net.feature_bias[0] = 1
        with self.assertRaises(quantized.OverflowInNet):
            quantized.output(net, parse_fen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"))

    def test_fixture_files_hold_the_forward_pass_of_their_nets(self):
        fens = read_fens(os.path.join(FIXTURE_DIR, "fixture-positions.fen"))
        for fixture in FIXTURES:
            with self.subTest(fixture.name):
                net = netfile.read(os.path.join(FIXTURE_DIR, fixture.name + ".nnue"))
                self.assertEqual((net.hidden, net.buckets, net.activation),
                                 (32, fixture.buckets, fixture.activation))
                with open(os.path.join(FIXTURE_DIR, fixture.name + ".expected")) as expected:
                    self.assertEqual(expected.readlines(), expected_lines(net, fens))


class EvaluateCommandTest(unittest.TestCase):
    def run_command(self, *argv):
        with contextlib.redirect_stdout(io.StringIO()) as out, contextlib.redirect_stderr(io.StringIO()) as err:
            status = evaluate.main(list(argv))
        return status, out.getvalue(), err.getvalue()

    def test_a_file_of_positions_prints_the_expected_lines(self):
        net, expected = (os.path.join(FIXTURE_DIR, "fixture-screlu" + suffix) for suffix in (".nnue", ".expected"))
        status, out, _ = self.run_command("--net", net, "--file", expected)
        with open(expected) as lines:
            self.assertEqual((status, out), (0, lines.read()))

    def test_a_bad_position_or_net_is_reported_and_fails(self):
        net = os.path.join(FIXTURE_DIR, "fixture-crelu.nnue")
        status, out, err = self.run_command("--net", net, "--fen", "8/8/8 w", "4k3/8/8/8/8/8/8/4K3 b - - 0 1")
        self.assertEqual((status, out.count("\n"), err.count("\n")), (1, 1, 1))
        self.assertIn("8/8/8 w: the placement has 3 ranks, not 8", err)
        status, out, err = self.run_command("--net", os.path.join(FIXTURE_DIR, "fixture-positions.fen"), "--fen",
                                            "4k3/8/8/8/8/8/8/4K3 b - - 0 1")
        self.assertEqual((status, out), (1, ""))
        self.assertIn("not a zorv net", err)


if __name__ == "__main__":
    unittest.main()

"""Writes the fixture nets and the evaluations their integer forward pass gives, for the engine's tests.

    python3 -m trainer.fixtures [--positions FILE] [--out DIRECTORY]

Each net has random weights from a fixed seed, scaled so that the
accumulators are mostly between the clamps; each FILE.expected holds one
line "FEN | eval" a position, eval in centipawns from the side to move's view.
"""

import argparse
import os
from dataclasses import dataclass

import numpy as np

from . import netfile, quantized
from .features import parse_fen

FIXTURE_DIR = os.path.join("tests", "data", "nnue")
FIXTURE_HIDDEN = 32
FEATURE_WEIGHT_SPREAD = 0.12
FEATURE_BIAS_RANGE = (0.1, 0.6)
OUTPUT_WEIGHT_SPREAD = 0.5
OUTPUT_BIAS_SPREAD = 0.2
WEIGHT_BOUND = 1.98


@dataclass
class Fixture:
    name: str
    activation: int
    buckets: int
    seed: int


FIXTURES = (Fixture("fixture-crelu", netfile.CRELU, 1, 54001), Fixture("fixture-screlu", netfile.SCRELU, 8, 54002))


def random_net(fixture, hidden=FIXTURE_HIDDEN):
    generator = np.random.default_rng(fixture.seed)
    bound = WEIGHT_BOUND

    def normal(spread, shape):
        return np.clip(generator.normal(0.0, spread, shape), -bound, bound)

    return netfile.quantize(feature_weights=normal(FEATURE_WEIGHT_SPREAD, (netfile.INPUTS, hidden)),
                            feature_bias=generator.uniform(*FEATURE_BIAS_RANGE, hidden),
                            output_weights=normal(OUTPUT_WEIGHT_SPREAD, (fixture.buckets, 2 * hidden)),
                            output_bias=normal(OUTPUT_BIAS_SPREAD, fixture.buckets), activation=fixture.activation)


def read_fens(path):
    with open(path) as source:
        return [line.strip() for line in source if line.strip() and not line.startswith("#")]


def expected_lines(net, fens):
    return [f"{fen} | {quantized.evaluate(net, parse_fen(fen))}\n" for fen in fens]


def main():
    parser = argparse.ArgumentParser(prog="python3 -m trainer.fixtures", description=__doc__.splitlines()[0])
    parser.add_argument("--positions", default=os.path.join(FIXTURE_DIR, "fixture-positions.fen"),
                        help="the FENs, one a line")
    parser.add_argument("--out", default=FIXTURE_DIR, help="the folder the nets and their .expected files go to")
    args = parser.parse_args()
    fens = read_fens(args.positions)
    for fixture in FIXTURES:
        net = random_net(fixture)
        path = os.path.join(args.out, fixture.name)
        netfile.write(path + ".nnue", net)
        with open(path + ".expected", "w") as out:
            out.writelines(expected_lines(net, fens))
        print(f"wrote {path}.nnue and {path}.expected ({len(fens)} positions)")


if __name__ == "__main__":
    main()

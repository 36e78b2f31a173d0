"""Writes random position records, for measuring the trainer's speed on data of a real size.

    python3 -m trainer.synthetic --out FILE --positions COUNT [--seed S]

The positions are random placements (two kings and up to 30 other men) with
random scores and results: they teach nothing, but read, decode and train
as real records do.
"""

import argparse

import numpy as np

from .data import RECORD
from .features import MAX_MEN

WHITE_KING, BLACK_KING = 5, 13
OTHER_CODES = np.array([0, 1, 2, 3, 4, 8, 9, 10, 11, 12], dtype=np.uint8)
CHUNK = 1 << 20
SCORE_SPREAD = 300


def random_records(count, rng):
    records = np.zeros(count, dtype=RECORD)
    men = rng.integers(2, MAX_MEN + 1, count)
    squares = np.argsort(rng.random((count, 64)), axis=1)[:, :MAX_MEN]
    used = np.arange(MAX_MEN) < men[:, None]
    occupancy = np.zeros(count, dtype=np.uint64)
    for slot in range(MAX_MEN):
        occupancy |= np.where(used[:, slot], np.uint64(1) << squares[:, slot].astype(np.uint64), np.uint64(0))
    codes = OTHER_CODES[rng.integers(0, len(OTHER_CODES), (count, MAX_MEN))]
    codes[:, 0], codes[:, 1] = WHITE_KING, BLACK_KING
    codes[~used] = 0
    records["occupancy"] = occupancy
    records["men"] = codes[:, 0::2] | (codes[:, 1::2] << 4)
    records["score"] = np.clip(rng.normal(0, SCORE_SPREAD, count), -3000, 3000).astype(np.int16)
    records["result"] = rng.integers(0, 3, count)
    records["ep_and_side"] = 64 | (rng.integers(0, 2, count) << 7)
    records["move"] = rng.integers(1, 120, count)
    return records


def main():
    parser = argparse.ArgumentParser(prog="python3 -m trainer.synthetic", description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--positions", type=int, required=True)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = np.random.default_rng(args.seed)
    with open(args.out, "wb") as out:
        for first in range(0, args.positions, CHUNK):
            out.write(random_records(min(CHUNK, args.positions - first), rng).tobytes())


if __name__ == "__main__":
    main()

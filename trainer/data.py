"""The training data: 32-byte position records, memory-mapped, decoded a batch at a time.

A record (little-endian): occupancy u64; a nibble a man in the order of the
occupancy's set bits (0..5 White's pawn, knight, bishop, rook, queen, king,
6 a rook that may castle, 8..14 the same for Black); the score in centipawns
from White's side (i16); the result (0 Black won, 1 draw, 2 White won); the
en passant square | 128 when Black is to move; the halfmove clock; the move
number (u16); a zero byte. A record whose occupancy is 0 marks a game and
holds no position. A file reads to its last whole record.
"""

import os
from dataclasses import dataclass

import numpy as np

from .features import FEATURES_PER_SIDE, MAX_MEN

RECORD_BYTES = 32
RECORD = np.dtype({"names": ["occupancy", "men", "score", "result", "ep_and_side", "halfmove", "move", "zero"],
                   "formats": ["<u8", ("u1", 16), "<i2", "u1", "u1", "u1", "<u2", "u1"],
                   "offsets": [0, 8, 24, 26, 27, 28, 29, 31], "itemsize": RECORD_BYTES})
PADDING_FEATURE = 2 * FEATURES_PER_SIDE  # the empty slot of a position with fewer than 32 men
BLACK_TO_MOVE = 128
CASTLING_ROOK, UNUSED_CODE, ROOK = 6, 7, 3
BLACK_NIBBLE = 8
WHITE_WON = 2


@dataclass
class Filter:
    """Which positions train: from this ply on, and with a score within the bound (0 for none)."""

    min_ply: int = 0
    max_score: int = 0


@dataclass
class Batch:
    """Decoded positions, everything from the side to move's view."""

    us: np.ndarray  # int64 [n][32]: the features seen by the side to move, padded with PADDING_FEATURE
    them: np.ndarray  # int64 [n][32]: the features seen by the other side
    men: np.ndarray  # int64 [n]: men on the board, kings included
    score: np.ndarray  # float32 [n]: centipawns for the side to move
    result: np.ndarray  # float32 [n]: 1 won, 0.5 drawn, 0 lost for the side to move

    def __len__(self):
        return len(self.score)


def open_records(path):
    """The whole records of a file, memory-mapped (none for a file shorter than one)."""
    count = os.path.getsize(path) // RECORD_BYTES
    if count == 0:
        return np.zeros(0, dtype=RECORD)
    return np.memmap(path, dtype=RECORD, mode="r", shape=(count,))


def _squares_and_nibbles(records):
    occupancy = np.ascontiguousarray(records["occupancy"]).astype("<u8")
    bits = np.unpackbits(occupancy.view(np.uint8).reshape(-1, 8), axis=1, bitorder="little")
    men = np.ascontiguousarray(records["men"])
    nibbles = np.empty((len(records), 2 * men.shape[1]), dtype=np.uint8)
    nibbles[:, 0::2] = men & 15
    nibbles[:, 1::2] = men >> 4
    return bits, nibbles


def sound_positions(records, bits=None, nibbles=None):
    """Which records are positions that decode: not game marks, at most 32 men, known codes and results."""
    if bits is None:
        bits, nibbles = _squares_and_nibbles(records)
    counts = bits.sum(axis=1, dtype=np.int64)
    slot_used = np.arange(nibbles.shape[1]) < counts[:, None]
    bad_code = ((nibbles & 7) == UNUSED_CODE) & slot_used
    return (counts > 0) & (counts <= MAX_MEN) & ~bad_code.any(axis=1) & (records["result"] <= WHITE_WON)


def ply_of(records):
    black = (records["ep_and_side"] & BLACK_TO_MOVE) != 0
    return 2 * (records["move"].astype(np.int64) - 1) + black


def keep(records, position_filter, bits, nibbles):
    kept = sound_positions(records, bits, nibbles)
    if position_filter.min_ply:
        kept &= ply_of(records) >= position_filter.min_ply
    if position_filter.max_score:
        kept &= np.abs(records["score"].astype(np.int64)) <= position_filter.max_score
    return kept


def _outcomes(records):
    """The scores and results of records, from the side to move's view."""
    black_to_move = (records["ep_and_side"] & BLACK_TO_MOVE) != 0
    sign = np.where(black_to_move, -1.0, 1.0).astype(np.float32)
    white_result = records["result"].astype(np.float32) / WHITE_WON
    return (records["score"].astype(np.float32) * sign,
            np.where(black_to_move, 1.0 - white_result, white_result).astype(np.float32))


def scores_and_results(records, position_filter=Filter()):
    """The scores and results of the positions that pass the filter, without their features (a small fraction of
    the memory that decoding them takes)."""
    bits, nibbles = _squares_and_nibbles(records)
    return _outcomes(records[keep(records, position_filter, bits, nibbles)])


def decode(records, position_filter=Filter()):
    """The positions of a run of records that pass the filter; game marks and unreadable records are skipped."""
    bits, nibbles = _squares_and_nibbles(records)
    kept = keep(records, position_filter, bits, nibbles)
    records, bits, nibbles = records[kept], bits[kept], nibbles[kept]
    rows, squares = np.nonzero(bits)
    slots = (np.cumsum(bits, axis=1, dtype=np.int64) - 1)[rows, squares]
    codes = nibbles[rows, slots].astype(np.int64)
    colours = codes >> 3
    kinds = codes & 7
    kinds[kinds == CASTLING_ROOK] = ROOK
    squares = squares.astype(np.int64)
    seen_by_white = colours * FEATURES_PER_SIDE + kinds * 64 + squares
    seen_by_black = (1 - colours) * FEATURES_PER_SIDE + kinds * 64 + (squares ^ 56)
    black_to_move = (records["ep_and_side"] & BLACK_TO_MOVE) != 0
    us = np.full((len(records), MAX_MEN), PADDING_FEATURE, dtype=np.int64)
    them = np.full_like(us, PADDING_FEATURE)
    black_rows = black_to_move[rows]
    us[rows, slots] = np.where(black_rows, seen_by_black, seen_by_white)
    them[rows, slots] = np.where(black_rows, seen_by_white, seen_by_black)
    score, result = _outcomes(records)
    return Batch(us=us, them=them, men=bits.sum(axis=1, dtype=np.int64), score=score, result=result)


class DataSet:
    """Several record files seen as one run of records, each file's tail held out for validation."""

    def __init__(self, paths, validation_share):
        if not 0.0 <= validation_share < 1.0:
            raise ValueError(f"the validation share {validation_share} is not in [0, 1)")
        self.training, self.validation = [], []
        for path in paths:
            records = open_records(path)
            held_out = int(len(records) * validation_share)
            self.training.append(records[: len(records) - held_out])
            self.validation.append(records[len(records) - held_out:])
        self.training_records = sum(len(part) for part in self.training)
        self.validation_records = sum(len(part) for part in self.validation)


def read_range(parts, start, stop):
    """Records start..stop of the parts joined, as one array."""
    pieces, offset = [], 0
    for part in parts:
        low, high = max(start - offset, 0), min(stop - offset, len(part))
        if low < high:
            pieces.append(np.asarray(part[low:high]))
        offset += len(part)
    return np.concatenate(pieces) if pieces else np.zeros(0, dtype=RECORD)


def share_of(total, rank, world):
    """The range of records that one process of `world` reads."""
    return total * rank // world, total * (rank + 1) // world


SHUFFLE_BLOCK = 1 << 16
SHUFFLE_WINDOW_BLOCKS = 64


def shuffled_batches(parts, start, stop, batch_size, steps, rng, position_filter):
    """`steps` batches of the records start..stop, in shuffled order.

    The range is cut into blocks read in a random order; a window of blocks
    at a time is loaded and its records shuffled, so that reading stays
    sequential on disk while batches mix positions of many games.
    """
    blocks = np.arange(start, stop, SHUFFLE_BLOCK)
    rng.shuffle(blocks)
    produced, left_over = 0, np.zeros(0, dtype=RECORD)
    for first in range(0, len(blocks), SHUFFLE_WINDOW_BLOCKS):
        window = np.concatenate([left_over] + [read_range(parts, block, min(block + SHUFFLE_BLOCK, stop))
                                               for block in blocks[first:first + SHUFFLE_WINDOW_BLOCKS]])
        window = window[rng.permutation(len(window))]
        whole = len(window) - len(window) % batch_size
        for low in range(0, whole, batch_size):
            if produced == steps:
                return
            yield decode(window[low:low + batch_size], position_filter)
            produced += 1
        left_over = window[whole:]


def sequential_batches(parts, start, stop, batch_size, position_filter):
    for low in range(start, stop, batch_size):
        yield decode(read_range(parts, low, min(low + batch_size, stop)), position_filter)

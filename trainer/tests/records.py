"""A plain record writer for the tests: one position at a time, byte by byte."""

import struct

from trainer.features import KINDS, parse_fen

BLACK_CODE = 8
CASTLING_ROOK_CODE = 6


def position_record(fen, score, result, castling_rooks=(), ep_square=64):
    """The 32 bytes of a FEN's position; `castling_rooks` are squares whose rook is written as one that may castle."""
    position = parse_fen(fen)
    move_number = int(fen.split()[5]) if len(fen.split()) > 5 else 1
    by_square = {square: (colour, kind) for colour, kind, square in position.men}
    occupancy, nibbles = 0, []
    for square in sorted(by_square):
        colour, kind = by_square[square]
        occupancy |= 1 << square
        code = CASTLING_ROOK_CODE if square in castling_rooks else kind
        nibbles.append(code + BLACK_CODE * colour)
    nibbles += [0] * (32 - len(nibbles))
    men = bytes(nibbles[i] | nibbles[i + 1] << 4 for i in range(0, 32, 2))
    side = 128 if position.side_to_move else 0
    return struct.pack("<Q16shBBBHB", occupancy, men, score, result, ep_square | side, 0, move_number, 0)


def game_mark(seed, game, positions):
    return struct.pack("<Q4sIII8x", 0, b"GAME", seed, game, positions)


assert len(position_record("4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 1)) == 32 == len(game_mark(1, 2, 3))
assert KINDS.index("r") == 3

"""The network's inputs: the men of a position seen from each side, and the output bucket.

Seen from a side, a man's feature is side * 384 + kind * 64 + square, where
side is 0 for that side's own men and 1 for the other's, kind runs pawn,
knight, bishop, rook, queen, king, and the square (a1 = 0 .. h8 = 63) is
flipped vertically for Black.
"""

from dataclasses import dataclass

WHITE, BLACK = 0, 1
KINDS = "pnbrqk"
FEATURES_PER_SIDE = 384
MAX_MEN = 32
MAX_BUCKET_MEN = 32


@dataclass
class Position:
    """What the network sees of a position: (colour, kind, square) of each man, and the side to move."""

    men: list
    side_to_move: int


def feature_index(perspective, colour, kind, square):
    side = 0 if colour == perspective else 1
    seen_square = square if perspective == WHITE else square ^ 56
    return side * FEATURES_PER_SIDE + kind * 64 + seen_square


def active_features(position, perspective):
    return [feature_index(perspective, colour, kind, square) for colour, kind, square in position.men]


def bucket_divisor(buckets):
    return (MAX_BUCKET_MEN + buckets - 1) // buckets


def output_bucket(men, buckets):
    """The output bucket of a position with this many men, kings included."""
    return min((men - 2) // bucket_divisor(buckets), buckets - 1)


class FenError(ValueError):
    """A FEN that does not describe a position, with the reason."""


def _placement_men(placement):
    ranks = placement.split("/")
    if len(ranks) != 8:
        raise FenError(f"the placement has {len(ranks)} ranks, not 8")
    men = []
    for rank_from_top, text in enumerate(ranks):
        rank = 7 - rank_from_top
        file = 0
        for char in text:
            if char in "12345678":
                file += int(char)
            elif char.lower() in KINDS:
                if file > 7:
                    raise FenError(f"rank {rank + 1} holds more than 8 squares")
                colour = WHITE if char.isupper() else BLACK
                men.append((colour, KINDS.index(char.lower()), file + 8 * rank))
                file += 1
            else:
                raise FenError(f"unknown character {char!r} in the placement")
        if file != 8:
            raise FenError(f"rank {rank + 1} does not hold 8 squares")
    return men


def parse_fen(fen):
    """The position of a FEN (the placement and the side to move; the other fields are not the network's)."""
    fields = fen.split()
    if len(fields) < 2:
        raise FenError("a FEN needs at least the placement and the side to move")
    men = _placement_men(fields[0])
    if fields[1] not in ("w", "b"):
        raise FenError(f"the side to move is {fields[1]!r}, not w or b")
    for colour in (WHITE, BLACK):
        kings = sum(1 for man in men if man[0] == colour and man[1] == KINDS.index("k"))
        if kings != 1:
            raise FenError(f"{'White' if colour == WHITE else 'Black'} has {kings} kings")
    if len(men) > MAX_MEN:
        raise FenError(f"{len(men)} men, more than {MAX_MEN}")
    return Position(men, WHITE if fields[1] == "w" else BLACK)

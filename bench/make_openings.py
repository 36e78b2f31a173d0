#!/usr/bin/env python3
"""Writes the opening file of the self-play matches (bench/openings.pgn).

Walks every line of a book in the engine's text format (the default book
build/bookl.dat, which the build writes from the ECO file of scid-data) from
the initial position, collects the positions 6 to 10 plies deep (each once,
whichever line reaches it first), shuffles them with a fixed seed and has the
engine score them at a fixed depth of its modern search, one after the other,
until enough of them lie within the score margin of equality. The kept lines
are written as PGN games (standard algebraic notation, the score in a comment)
or, with --epd, as EPD positions.

usage: make_openings.py [--engine PATH] [--book FILE] [--count N]
                        [--depth D] [--margin CP] [--seed S] [--epd]
The same engine, book and options give the same file.
"""

import argparse
import random
import subprocess
import sys

START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
FIRST_PLY, LAST_PLY = 6, 10
FILES = "abcdefgh"
KNIGHT_STEPS = [(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)]
KING_STEPS = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]
SLIDES = {"b": KING_STEPS[1::2], "r": KING_STEPS[0::2], "q": KING_STEPS}
# A rook leaving or taken on its corner ends that castling right.
CORNER_RIGHTS = {(0, 0): "Q", (7, 0): "K", (0, 7): "q", (7, 7): "k"}


class Position:
    """The men on their squares ((file, rank) from 0), the side to move, the
    castling rights and the en passant target square, if any."""

    def __init__(self, fen):
        placement, side, castling = fen.split()[:3]
        self.men = {}
        for rank_text, rank in zip(placement.split("/"), range(7, -1, -1)):
            file = 0
            for c in rank_text:
                if c.isdigit():
                    file += int(c)
                else:
                    self.men[(file, rank)] = c
                    file += 1
        self.white = side == "w"
        self.castling = "" if castling == "-" else castling
        self.en_passant = None

    def copy(self):
        other = Position.__new__(Position)
        other.men, other.white = dict(self.men), self.white
        other.castling, other.en_passant = self.castling, self.en_passant
        return other

    def key(self):
        """The first three fields of the FEN: the book writes no en passant square."""
        rows = []
        for rank in range(7, -1, -1):
            row, empty = "", 0
            for file in range(8):
                man = self.men.get((file, rank))
                if man is None:
                    empty += 1
                    continue
                row += (str(empty) if empty else "") + man
                empty = 0
            rows.append(row + (str(empty) if empty else ""))
        return "/".join(rows) + (" w " if self.white else " b ") + (self.castling or "-")

    def fen(self):
        """The position as an EPD's four fields; the en passant square only
        where a pawn can take on it."""
        square = "-"
        if self.en_passant:
            file, rank = self.en_passant
            pawn = "P" if self.white else "p"
            behind = rank - 1 if self.white else rank + 1
            if any(self.men.get((file + d, behind)) == pawn for d in (-1, 1)):
                square = FILES[file] + str(rank + 1)
        return self.key() + " " + square

    def reaches(self, origin, target):
        """Whether the man on origin attacks target (the path clear)."""
        man = self.men[origin]
        kind = man.lower()
        df, dr = target[0] - origin[0], target[1] - origin[1]
        if kind == "p":
            return abs(df) == 1 and dr == (1 if man.isupper() else -1)
        if kind == "n":
            return (df, dr) in KNIGHT_STEPS
        if kind == "k":
            return max(abs(df), abs(dr)) == 1
        step = ((df > 0) - (df < 0), (dr > 0) - (dr < 0))
        if step not in SLIDES[kind] or (df and dr and abs(df) != abs(dr)):
            return False
        square = (origin[0] + step[0], origin[1] + step[1])
        while square != target:
            if square in self.men:
                return False
            square = (square[0] + step[0], square[1] + step[1])
        return True

    def in_check(self, white):
        king = next(sq for sq, man in self.men.items() if man == ("K" if white else "k"))
        return any(man.isupper() != white and self.reaches(sq, king) for sq, man in self.men.items())

    def play(self, move):
        """The position after a legal coordinate move (e2e4, e1g1, e7e8q)."""
        origin = (FILES.index(move[0]), int(move[1]) - 1)
        target = (FILES.index(move[2]), int(move[3]) - 1)
        after = self.copy()
        man = after.men.pop(origin)
        if man.lower() == "p" and origin[0] != target[0] and target not in after.men:
            del after.men[(target[0], origin[1])]  # en passant
        if man.lower() == "k" and abs(target[0] - origin[0]) == 2:
            rook_from, rook_to = ((7, 5) if target[0] == 6 else (0, 3))
            after.men[(rook_to, origin[1])] = after.men.pop((rook_from, origin[1]))
        if len(move) == 5:
            man = move[4].upper() if man.isupper() else move[4]
        after.men[target] = man
        lost = "KQ" if man == "K" else "kq" if man == "k" else ""
        lost += "".join(CORNER_RIGHTS.get(sq, "") for sq in (origin, target))
        after.castling = "".join(c for c in after.castling if c not in lost)
        double_step = man.lower() == "p" and abs(target[1] - origin[1]) == 2
        after.en_passant = (origin[0], (origin[1] + target[1]) // 2) if double_step else None
        after.white = not self.white
        return after

    def san(self, move):
        """The move in standard algebraic notation, with + for check."""
        origin = (FILES.index(move[0]), int(move[1]) - 1)
        target = (FILES.index(move[2]), int(move[3]) - 1)
        man = self.men[origin]
        kind = man.lower()
        square = move[2:4]
        if kind == "k" and abs(target[0] - origin[0]) == 2:
            text = "O-O" if target[0] == 6 else "O-O-O"
        elif kind == "p":
            text = (move[0] + "x" if origin[0] != target[0] else "") + square
            text += "=" + move[4].upper() if len(move) == 5 else ""
        else:
            rivals = [sq for sq, other in self.men.items() if other == man and sq != origin and self.reaches(sq, target)]
            which = ""
            if rivals:
                if all(sq[0] != origin[0] for sq in rivals):
                    which = move[0]
                elif all(sq[1] != origin[1] for sq in rivals):
                    which = move[1]
                else:
                    which = move[:2]
            text = kind.upper() + which + ("x" if target in self.men else "") + square
        return text + ("+" if self.play(move).in_check(not self.white) else "")


def read_book(path):
    """The book's moves by position (the FEN's first three fields)."""
    moves = {}
    with open(path) as book:
        lines = [line.strip() for line in book]
    for fen, line in zip(lines[0::2], lines[1::2]):
        if fen == "#END#":
            break
        key = " ".join(fen.split()[:3])
        moves.setdefault(key, []).extend(entry.split("{")[0] for entry in line.split())
    return moves


def opening_lines(book):
    """Each position 6 to 10 plies deep that the book's lines reach, with the
    first line (in the order of the moves) that reaches it."""
    found = {}

    def walk(position, line):
        if FIRST_PLY <= len(line) and position.key() not in found:
            found[position.key()] = (position, list(line))
        if len(line) == LAST_PLY:
            return
        for move in sorted(set(book.get(position.key(), []))):
            walk(position.play(move), line + [move])

    walk(Position(START_FEN), [])
    return list(found.values())


class Engine:
    """zorv in UCI mode, without its book, scoring positions at a fixed depth."""

    def __init__(self, path):
        self.process = subprocess.Popen([path, "--search", "modern", "--random", "1"], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.send("uci", "setoption name OwnBook value false", "isready")
        self.read_until("readyok")

    def send(self, *commands):
        self.process.stdin.write("".join(command + "\n" for command in commands))
        self.process.stdin.flush()

    def read_until(self, start):
        lines = []
        for line in self.process.stdout:
            lines.append(line.split())
            if lines[-1] and lines[-1][0] == start:
                return lines
        raise RuntimeError("the engine ended")

    def score(self, moves, depth):
        """Centipawns for White at the depth, or None for a mate score."""
        self.send("ucinewgame", "position startpos moves " + " ".join(moves), "go depth %d" % depth)
        score = None
        for words in self.read_until("bestmove"):
            if words[:1] == ["info"] and "score" in words:
                kind, value = words[words.index("score") + 1:words.index("score") + 3]
                score = int(value) if kind == "cp" else None
        return score if len(moves) % 2 == 0 or score is None else -score

    def close(self):
        self.send("quit")
        self.process.wait()


def pgn_game(number, position, line, score, depth):
    words = []
    for ply, move in enumerate(line):
        if ply % 2 == 0:
            words.append("%d." % (ply // 2 + 1))
        words.append(position.san(move))
        position = position.play(move)
    tags = [("Event", "opening %d" % number), ("Site", "?"), ("Date", "????.??.??"), ("Round", str(number)),
            ("White", "?"), ("Black", "?"), ("Result", "*")]
    header = "".join('[%s "%s"]\n' % tag for tag in tags)
    return header + "\n" + " ".join(words) + " {%+d at depth %d} *\n" % (score, depth)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--engine", default="build/zorv", help="the zorv binary that scores the positions")
    parser.add_argument("--book", default="build/bookl.dat", help="the book in the engine's text format")
    parser.add_argument("--count", type=int, default=500, help="openings to write (default 500)")
    parser.add_argument("--depth", type=int, default=10, help="the depth of the modern search (default 10)")
    parser.add_argument("--margin", type=int, default=60, help="centipawns from equality at most (default 60)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the shuffle (default 1)")
    parser.add_argument("--epd", action="store_true", help="write EPD positions instead of PGN games")
    options = parser.parse_args()

    candidates = opening_lines(read_book(options.book))
    random.Random(options.seed).shuffle(candidates)
    engine = Engine(options.engine)
    kept = scored = 0
    for position, line in candidates:
        score = engine.score(line, options.depth)
        scored += 1
        if score is None or abs(score) > options.margin:
            continue
        kept += 1
        if options.epd:
            print('%s c0 "%+d at depth %d";' % (position.fen(), score, options.depth))
        else:
            print(pgn_game(kept, Position(START_FEN), line, score, options.depth))
        if kept == options.count:
            break
    engine.close()
    print("%d positions %d to %d plies deep, %d scored, %d kept" % (len(candidates), FIRST_PLY, LAST_PLY, scored, kept),
          file=sys.stderr)
    return 0 if kept == options.count else 1


if __name__ == "__main__":
    sys.exit(main())

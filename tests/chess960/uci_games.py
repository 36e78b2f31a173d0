#!/usr/bin/env python3
"""Whole Chess960 and double Chess960 games of the engine against Debian's
stockfish, both through UCI with UCI_Chess960 on.

Each game starts from an array drawn from the seed (a double Chess960 game
gives each side an array of its own) and alternates colours. Before every
move, stockfish's "go perft 1" lists the legal moves of the position; the
engine's move (and its ponder move, its PV's first move) must be one of
them, in the king-takes-rook form of castling. A game ends at mate,
stalemate, or the move limit; the engine must answer every "go" and
"isready" in time and never die.

usage: uci_games.py ENGINE [--games N] [--movetime MS] [--seed S] [--engine-args ARGS]
Exit status: 0 every game regular, 1 a fault (printed), 2 usage or no stockfish.
"""
import argparse
import os
import random
import select
import shutil
import subprocess
import sys
import time

ANSWER_SECONDS = 10.0
MAX_PLIES = 160


class Engine:
    def __init__(self, command, cwd):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, bufsize=1, cwd=cwd)
        self.pending = b""

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def read_until(self, prefix, seconds=ANSWER_SECONDS):
        """The lines up to and including the first that starts with prefix."""
        lines, deadline = [], time.monotonic() + seconds
        descriptor = self.process.stdout.fileno()
        while True:
            while b"\n" in self.pending:
                line, self.pending = self.pending.split(b"\n", 1)
                lines.append(line.decode(errors="replace"))
                if lines[-1].startswith(prefix):
                    return lines
            left = deadline - time.monotonic()
            ready, _, _ = select.select([descriptor], [], [], max(left, 0))
            if not ready:
                raise RuntimeError(f"no '{prefix}' within {seconds} s")
            chunk = os.read(descriptor, 65536)
            if not chunk:
                raise RuntimeError(f"the program ended before '{prefix}'")
            self.pending += chunk

    def close(self):
        try:
            self.send("quit")
            self.process.wait(timeout=5)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()


def chess960_array(rng):
    """A back rank of Chess960: bishops on opposite colours, the king between the rooks."""
    rank = [None] * 8
    rank[rng.choice(range(0, 8, 2))] = "b"
    rank[rng.choice(range(1, 8, 2))] = "b"
    for man in ("q", "n", "n"):
        rank[rng.choice([i for i in range(8) if rank[i] is None])] = man
    left = [i for i in range(8) if rank[i] is None]
    for i, man in zip(left, ("r", "k", "r")):
        rank[i] = man
    return "".join(rank)


def start_fen(white_array, black_array):
    return f"{black_array}/pppppppp/8/8/8/8/PPPPPPPP/{white_array.upper()} w KQkq - 0 1"


def legal_moves(stockfish, fen, moves):
    stockfish.send(f"position fen {fen}" + (" moves " + " ".join(moves) if moves else ""))
    stockfish.send("go perft 1")
    lines = stockfish.read_until("Nodes searched")
    return {line.split(":")[0] for line in lines if ":" in line and not line.startswith("Nodes")}


def play_game(engine, stockfish, fen, engine_white, movetime):
    moves = []
    for ply in range(MAX_PLIES):
        legal = legal_moves(stockfish, fen, moves)
        if not legal:
            return "mate or stalemate", ply
        engine_turn = (ply % 2 == 0) == engine_white
        player = engine if engine_turn else stockfish
        player.send(f"position fen {fen}" + (" moves " + " ".join(moves) if moves else ""))
        player.send(f"go movetime {movetime}")
        lines = player.read_until("bestmove")
        words = lines[-1].split()
        move = words[1]
        if move not in legal:
            who = "zorv" if engine_turn else "stockfish"
            raise RuntimeError(f"{who} played {move}, not a legal move of {fen} moves {' '.join(moves)}")
        if engine_turn:
            for line in lines:
                if " pv " in line:
                    first = line.split(" pv ")[1].split()[0]
                    if first not in legal:
                        raise RuntimeError(f"zorv's pv starts with {first}, not a legal move: {line}")
            engine.send("isready")
            engine.read_until("readyok")
        moves.append(move)
    return "move limit", MAX_PLIES


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("engine")
    parser.add_argument("--games", type=int, default=2)
    parser.add_argument("--movetime", type=int, default=50)
    parser.add_argument("--seed", type=int, default=960)
    parser.add_argument("--engine-args", default="")
    args = parser.parse_args()
    stockfish_path = shutil.which("stockfish") or "/usr/games/stockfish"
    if not os.access(stockfish_path, os.X_OK):
        print("no stockfish", file=sys.stderr)
        return 2
    rng = random.Random(args.seed)
    workdir = os.path.dirname(os.path.abspath(args.engine))
    engine = Engine([args.engine] + args.engine_args.split(), workdir)
    stockfish = Engine([stockfish_path], workdir)
    try:
        engine.send("uci")
        engine.read_until("uciok")
        engine.send("setoption name UCI_Chess960 value true")
        engine.send("setoption name UCI_ShowWDL value true")
        stockfish.send("uci")
        stockfish.read_until("uciok")
        stockfish.send("setoption name UCI_Chess960 value true")
        stockfish.send("setoption name Skill Level value 3")
        for game in range(args.games):
            white = chess960_array(rng)
            black = white if game % 2 == 0 else chess960_array(rng)
            fen = start_fen(white, black)
            engine.send("ucinewgame")
            stockfish.send("ucinewgame")
            ending, plies = play_game(engine, stockfish, fen, game % 2 == 0, args.movetime)
            kind = "Chess960" if white == black else "double Chess960"
            print(f"game {game + 1} ({kind}, {fen}): {ending} after {plies} plies")
    except RuntimeError as fault:
        print(f"FAIL: {fault}")
        return 1
    finally:
        engine.close()
        stockfish.close()
    print(f"PASS: {args.games} games without an illegal move, a crash or a missed answer")
    return 0


if __name__ == "__main__":
    sys.exit(main())

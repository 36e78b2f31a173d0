#!/usr/bin/env python3
"""Fits the win/draw/loss model of the engine's "wdl" reports to its own games.

Reads the lines 'FEN | score | result' that `zorv --datagen-text FILE` writes
(the search's score in centipawns and the game's result, both from White's
side) and fits, for the material on the board, the model

    win  = 1 / (1 + exp((a - s) / b))
    loss = 1 / (1 + exp((a + s) / b))
    draw = 1 - win - loss

where s is the score from the side of the player (White here; the model is
the same for Black with the signs turned). a is the score at which a win is
as likely as not, b how fast the chances grow with the score. Both are
fitted by maximum likelihood on each material count (pawn 1, knight and
bishop 3, rook 5, queen 9; 78 at the start), then as cubic polynomials in
m / 58, with m held between 17 and 78, weighted by the positions of each
count. Prints the coefficients for src/winrate.cpp and the fit's log loss.

    build/zorv --datagen-text games.bin > positions.txt
    scripts/fit-wdl.py positions.txt
"""
import sys

import numpy as np

PIECE_MATERIAL = {"p": 1, "n": 3, "b": 3, "r": 5, "q": 9}
LOW_MATERIAL, HIGH_MATERIAL = 17, 78
MATERIAL_SCALE = 58.0
# Scores beyond this are decided games, left out of the fit.
SCORE_LIMIT = 2000
MIN_POSITIONS = 2000


def read_positions(path):
    material, score, result = [], [], []
    with open(path) as lines:
        for line in lines:
            fields = line.split("|")
            if len(fields) != 3:
                continue
            placement = fields[0].split()[0]
            s = int(fields[1])
            if abs(s) > SCORE_LIMIT:
                continue
            material.append(sum(PIECE_MATERIAL.get(c.lower(), 0) for c in placement))
            score.append(s)
            result.append(float(fields[2]))
    return np.array(material), np.array(score, dtype=float), np.array(result)


def probabilities(a, b, s):
    win = 1.0 / (1.0 + np.exp((a - s) / b))
    loss = 1.0 / (1.0 + np.exp((a + s) / b))
    return win, np.clip(1.0 - win - loss, 1e-9, 1.0), loss


def log_loss(a, b, s, outcome):
    win, draw, loss = probabilities(a, b, s)
    chosen = np.where(outcome == 1.0, win, np.where(outcome == 0.0, loss, draw))
    return -np.mean(np.log(np.clip(chosen, 1e-9, 1.0)))


def fit_one(s, outcome):
    """a and b of one material count: a coarse grid, then finer ones around the best."""
    best = (1e9, 100.0, 100.0)
    a_values, b_values = np.linspace(0, 600, 31), np.linspace(20, 400, 39)
    for _ in range(3):
        for a in a_values:
            for b in b_values:
                value = log_loss(a, b, s, outcome)
                if value < best[0]:
                    best = (value, a, b)
        step_a, step_b = a_values[1] - a_values[0], b_values[1] - b_values[0]
        a_values = np.linspace(max(best[1] - 2 * step_a, 0), best[1] + 2 * step_a, 21)
        b_values = np.linspace(max(best[2] - 2 * step_b, 5), best[2] + 2 * step_b, 21)
    return best[1], best[2]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: fit-wdl.py POSITIONS.txt")
    material, score, result = read_positions(sys.argv[1])
    material = np.clip(material, LOW_MATERIAL, HIGH_MATERIAL)
    counts, a_fits, b_fits = [], [], []
    for m in range(LOW_MATERIAL, HIGH_MATERIAL + 1):
        chosen = material == m
        if chosen.sum() < MIN_POSITIONS:
            continue
        a, b = fit_one(score[chosen], result[chosen])
        counts.append((m, chosen.sum()))
        a_fits.append(a)
        b_fits.append(b)
        print(f"material {m:2d}: {chosen.sum():7d} positions, a {a:6.1f}, b {b:6.1f}")
    x = np.array([m for m, _ in counts]) / MATERIAL_SCALE
    weights = np.sqrt(np.array([n for _, n in counts], dtype=float))
    a_poly = np.polyfit(x, a_fits, 3, w=weights)
    b_poly = np.polyfit(x, b_fits, 3, w=weights)
    fitted_a = np.polyval(a_poly, material / MATERIAL_SCALE)
    fitted_b = np.polyval(b_poly, material / MATERIAL_SCALE)
    print("positions:", len(score))
    print("a (highest power first):", ", ".join(f"{c:.3f}" for c in a_poly))
    print("b (highest power first):", ", ".join(f"{c:.3f}" for c in b_poly))
    print(f"log loss of the model: {log_loss(fitted_a, fitted_b, score, result):.4f}")
    share = [np.mean(result == r) for r in (1.0, 0.5, 0.0)]
    base = -sum(p * np.log(p) for p in share)
    print(f"log loss of the results' shares alone: {base:.4f}")


if __name__ == "__main__":
    main()

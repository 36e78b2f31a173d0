#!/usr/bin/env python3
"""Statistics of a match played in game pairs (each opening with both colours).

A pair scores 0, 0.5, 1, 1.5 or 2 for the engine; the five counts of pairs
by score are the pentanomial counts. From them:

- the Elo estimate with its 95% interval: the mean pair score and its
  standard error, turned into logistic Elo;
- the log-likelihood ratio (LLR) of the sequential probability ratio test
  (SPRT) of H0 (the engine is ELO0 stronger) against H1 (ELO1 stronger),
  both in logistic Elo, with the generalized test used by the large engine
  testing frameworks: under each hypothesis the pentanomial distribution of
  highest likelihood for the counts whose expected score is that Elo's
  score; the LLR is the log of the ratio of the two likelihoods. Counts of
  zero are taken as 0.001 here, so that no score is impossible. The test
  accepts H1 once the LLR reaches log((1 - beta) / alpha) and H0 once it
  falls to log(beta / (1 - alpha)).

usage: sprt.py [--sprt ELO0 ELO1] [--alpha A] [--beta B] N0 N1 N2 N3 N4
Prints the counts, the Elo estimate and, with --sprt, the LLR with its
bounds and the hypothesis accepted, if any (as "H0 accepted" or "H1 accepted").

usage: sprt.py --games WINS DRAWS LOSSES
Prints the score of single games and its Elo with the 95% margin, from the
games' own variance (the match script's game summary).
"""

import argparse
import math
import statistics
import sys

PAIR_SCORES = (0.0, 0.25, 0.5, 0.75, 1.0)  # a pair's points out of 2, as a fraction
ZERO_COUNT = 1e-3
Z95 = statistics.NormalDist().inv_cdf(0.975)


def expected_score(elo):
    """The score of a player that is elo stronger (the logistic curve)."""
    return 1 / (1 + 10 ** (-elo / 400))


def elo_of_score(score):
    return -400 * math.log10(1 / score - 1) + 0.0  # + 0.0: no "-0.0"


def sprt_bounds(alpha, beta):
    """The LLR at which H0 and H1 are accepted."""
    return math.log(beta / (1 - alpha)), math.log((1 - beta) / alpha)


def most_likely_distribution(frequencies, score):
    """The distribution over PAIR_SCORES with expected score `score` under
    which the observed frequencies are most likely. Its probabilities are
    frequency / (1 + theta * (pair score - score)), where theta makes them
    sum to 1 (the Lagrange condition); theta is found by bisection on the
    interval where every denominator is positive, over which that sum
    minus 1 falls steadily from positive to negative."""
    shifts = [value - score for value in PAIR_SCORES]

    def excess(theta):
        return sum(f * d / (1 + theta * d) for f, d in zip(frequencies, shifts))

    low, high = -1 / max(shifts), -1 / min(shifts)
    for _ in range(200):
        middle = (low + high) / 2
        if excess(middle) > 0:
            low = middle
        else:
            high = middle
    theta = (low + high) / 2
    return [f / (1 + theta * d) for f, d in zip(frequencies, shifts)]


def llr(counts, elo0, elo1):
    """The log-likelihood ratio of H1 against H0 for the pentanomial counts."""
    counts = [count if count > 0 else ZERO_COUNT for count in counts]
    pairs = sum(counts)
    frequencies = [count / pairs for count in counts]
    under_h0 = most_likely_distribution(frequencies, expected_score(elo0))
    under_h1 = most_likely_distribution(frequencies, expected_score(elo1))
    return pairs * sum(f * math.log(p1 / p0) for f, p0, p1 in zip(frequencies, under_h0, under_h1))


def elo_interval(counts):
    """The Elo estimate and its 95% interval (low, high); None for an end of
    the interval (or the estimate) that lies at a score of 0 or 1."""
    pairs = sum(counts)
    mean = sum(c * v for c, v in zip(counts, PAIR_SCORES)) / pairs
    variance = sum(c * (v - mean) ** 2 for c, v in zip(counts, PAIR_SCORES)) / pairs
    margin = Z95 * math.sqrt(variance / pairs)

    def elo(score):
        return elo_of_score(score) if 0 < score < 1 else None

    return elo(mean), elo(mean - margin), elo(mean + margin)


def describe_elo(counts):
    estimate, low, high = elo_interval(counts)
    if estimate is None:
        return "Elo unbounded (every pair %s)" % ("lost" if counts[0] == sum(counts) else "won")
    if low is None and high is None:
        return "Elo %+.1f (95%% interval unbounded)" % estimate
    if high is None:
        return "Elo %+.1f, 95%%: %+.1f and above" % (estimate, low)
    if low is None:
        return "Elo %+.1f, 95%%: %+.1f and below" % (estimate, high)
    return "Elo %+.1f, 95%%: %+.1f to %+.1f" % (estimate, low, high)


def game_elo(wins, draws, losses):
    """The score, the Elo estimate and its 95% margin of single games; the
    margin is None where an end of the interval reaches a score of 0 or 1."""
    games = wins + draws + losses
    score = (wins + draws / 2) / games
    if score in (0, 1):
        return score, None, None
    variance = (wins * (1 - score) ** 2 + draws * (0.5 - score) ** 2 + losses * score ** 2) / games
    margin = Z95 * math.sqrt(variance / games)
    low, high = score - margin, score + margin
    if low <= 0 or high >= 1:
        return score, elo_of_score(score), None
    return score, elo_of_score(score), (elo_of_score(high) - elo_of_score(low)) / 2


def describe_games(wins, draws, losses):
    games = wins + draws + losses
    if games == 0:
        return ["no finished game"]
    score, elo, margin = game_elo(wins, draws, losses)
    lines = ["score %.1f of %d (%.1f%%)" % (wins + draws / 2, games, 100 * score)]
    if elo is None:
        lines.append("Elo difference: unbounded (every game %s)" % ("lost" if score == 0 else "won"))
    elif margin is None:
        lines.append("Elo difference: %+.0f (error margin unbounded at %d games)" % (elo, games))
    else:
        lines.append("Elo difference: %+.0f +/- %.0f (95%%)" % (elo, margin))
    return lines


def main(arguments):
    parser = argparse.ArgumentParser(description="Elo and SPRT of a match in game pairs.")
    parser.add_argument("--sprt", nargs=2, type=float, metavar=("ELO0", "ELO1"))
    parser.add_argument("--alpha", type=float, default=0.05)
    parser.add_argument("--beta", type=float, default=0.05)
    parser.add_argument("--games", nargs=3, type=int, metavar=("WINS", "DRAWS", "LOSSES"))
    parser.add_argument("counts", nargs="*", type=int, metavar="N", help="pairs scoring 0, 0.5, 1, 1.5 and 2")
    options = parser.parse_args(arguments)
    if options.games:
        if options.counts or min(options.games) < 0:
            parser.error("--games takes three counts that are not negative, and no pair counts")
        print("\n".join(describe_games(*options.games)))
        return 0
    counts = options.counts
    if len(counts) != 5:
        parser.error("five counts of pairs are needed")
    if min(counts) < 0 or not 0 < options.alpha < 1 or not 0 < options.beta < 1:
        parser.error("counts must not be negative, alpha and beta lie between 0 and 1")
    if options.sprt and options.sprt[0] >= options.sprt[1]:
        parser.error("ELO0 must be lower than ELO1")

    print("pentanomial %s (pairs scoring 0, 0.5, 1, 1.5, 2), %d pairs" % (" / ".join(map(str, counts)), sum(counts)))
    print(describe_elo(counts) if sum(counts) else "no pair played")
    if options.sprt:
        lower, upper = sprt_bounds(options.alpha, options.beta)
        ratio = llr(counts, *options.sprt)
        print("LLR %.2f (%.2f, %.2f) [%g, %g]" % (ratio, lower, upper, *options.sprt))
        if ratio >= upper:
            print("H1 accepted")
        elif ratio <= lower:
            print("H0 accepted")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

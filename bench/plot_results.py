#!/usr/bin/env python3
"""Draws docs/results.png from the record of docs/results.md: on the left
zorv's Elo against each engine of its matches, the newest build that played
it, with the 95% interval; on the right the gains of the self-play tests
that were kept, build by build, with their intervals, and their sum.

usage: plot_results.py [RESULTS_MD [PNG]]
Needs Debian's python3-matplotlib (scripts/install-deps.sh check).
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_RECORD = os.path.join(HERE, "..", "docs", "results.md")
DEFAULT_PICTURE = os.path.join(HERE, "..", "docs", "results.png")
MATCHES = "Against Debian's engines"
SELF_PLAY = "Self-play tests"
# "+263 (+163 to +424)", "+470 (+329 and above)", with either minus sign.
ELO = re.compile(r"([+-−]?[\d.]+) \(([+-−]?[\d.]+) (?:to ([+-−]?[\d.]+)|and above)\)")
# An interval open above is drawn this far beyond its lower end, with an arrow.
OPEN_INTERVAL = 150


def number(text):
    return float(text.replace("−", "-"))


def section_table(lines, title):
    """The rows of the first table under the heading `title`, as dicts."""
    start = lines.index("## " + title)
    rows, header = [], None
    for line in lines[start + 1:]:
        if line.startswith("## "):
            break
        if not line.startswith("|"):
            if header:
                break
            continue
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if header is None:
            header = cells
        elif not set(line) <= set("|- "):
            rows.append(dict(zip(header, cells)))
    return rows


def elo_of(text):
    """(estimate, low, high) of an Elo cell; high None when open above."""
    match = ELO.search(text)
    if not match:
        return None
    return number(match.group(1)), number(match.group(2)), number(match.group(3)) if match.group(3) else None


def newest_per_opponent(rows):
    """(opponent, build, elo) of the newest row of each opponent (the table
    is newest first), leaving out the rows without an Elo."""
    seen, newest = set(), []
    for row in rows:
        opponent = row["opponent"].split(",")[0]
        elo = elo_of(row["Elo (95%)"])
        if opponent in seen or elo is None:
            continue
        seen.add(opponent)
        newest.append((opponent, row["build"].strip("`"), elo))
    return newest


def kept_gains(rows):
    """(build, elo) of the tests accepted and kept, oldest first."""
    kept = [row for row in rows if row["result"].startswith("H1 accepted") and "kept" in row["result"]]
    return [(row["build"].strip("`"), elo_of(row["Elo (95%)"])) for row in reversed(kept)]


def draw(matches, gains, picture):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    figure, (left, right) = plt.subplots(1, 2, figsize=(11, 4.2), gridspec_kw={"width_ratios": [1, 1.3]})
    for i, (opponent, build, (elo, low, high)) in enumerate(matches):
        top = high if high is not None else max(low, elo) + OPEN_INTERVAL
        left.plot([low, top], [i, i], color="tab:blue", linewidth=2)
        if high is None:
            left.annotate("", xy=(top + 20, i), xytext=(top, i), arrowprops={"arrowstyle": "->", "color": "tab:blue"})
        left.plot(elo, i, "o", color="tab:blue")
    left.set_yticks(range(len(matches)))
    left.set_yticklabels(["%s (%s)" % (opponent, build) for opponent, build, _ in matches])
    left.invert_yaxis()
    left.axvline(0, color="grey", linewidth=0.8)
    left.set_xlabel("zorv's Elo against it (95% interval)")
    left.set_title("Matches at 40 moves in 1 minute")

    positions = range(len(gains))
    estimates = [elo for _, (elo, _, _) in gains]
    below = [elo - low for _, (elo, low, _) in gains]
    above = [high - elo for _, (elo, _, high) in gains]
    right.bar(positions, estimates, yerr=[below, above], capsize=4, color="tab:green", label="gain of the build")
    total, sums = 0, []
    for elo in estimates:
        total += elo
        sums.append(total)
    right.plot(positions, sums, "o-", color="tab:orange", label="sum of the gains")
    right.set_xticks(list(positions))
    right.set_xticklabels([build for build, _ in gains], rotation=30, ha="right")
    right.set_ylabel("Elo against the build before (95% interval)")
    right.set_title("Self-play gains kept, build by build")
    right.legend(loc="upper left")
    figure.tight_layout()
    figure.savefig(picture, dpi=90)


def main(arguments):
    record = arguments[0] if arguments else DEFAULT_RECORD
    picture = arguments[1] if len(arguments) > 1 else DEFAULT_PICTURE
    with open(record, encoding="utf-8") as file:
        lines = file.read().splitlines()
    draw(newest_per_opponent(section_table(lines, MATCHES)), kept_gains(section_table(lines, SELF_PLAY)), picture)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

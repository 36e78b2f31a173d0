"""Prints a quantized net's evaluation of positions, by the integer forward pass the engine uses.

    python3 -m trainer.evaluate --net FILE (--fen FEN... | --file FILE)

Each position gives a line "FEN | eval", eval in centipawns from the side to
move's view. A file holds a FEN a line; anything after a '|' on a line is
ignored, so the .expected files and "FEN | score | result" data read too.
"""

import argparse
import sys

from . import netfile, quantized
from .features import FenError, parse_fen


def fens_of_file(path):
    with open(path) as source:
        for line in source:
            fen = line.split("|", 1)[0].strip()
            if fen and not fen.startswith("#"):
                yield fen


def main(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m trainer.evaluate", description=__doc__.splitlines()[0])
    parser.add_argument("--net", required=True, help="the quantized net file")
    sources = parser.add_mutually_exclusive_group(required=True)
    sources.add_argument("--fen", nargs="+", help="positions in FEN (quote each)")
    sources.add_argument("--file", help="a file of positions, a FEN a line")
    args = parser.parse_args(argv)
    try:
        net = netfile.read(args.net)
    except (OSError, netfile.NetFileError) as error:
        print(f"cannot use the net {args.net}: {error}", file=sys.stderr)
        return 1
    try:
        fens = list(args.fen or fens_of_file(args.file))
    except OSError as error:
        print(f"cannot read {args.file}: {error}", file=sys.stderr)
        return 1
    failures = 0
    for fen in fens:
        try:
            print(f"{fen} | {quantized.evaluate(net, parse_fen(fen))}", flush=True)
        except (FenError, quantized.OverflowInNet) as error:
            print(f"{fen}: {error}", file=sys.stderr, flush=True)
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

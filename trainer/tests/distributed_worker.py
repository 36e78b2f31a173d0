"""One process of the tests' two-process training: trains, then leaves its final weights beside the net."""

import os
import sys

import torch

from trainer import train

if __name__ == "__main__":
    args = train.parse_args(sys.argv[1:])
    net = train.run(args)
    torch.save(net.state_dict(), os.path.join(args.out, f"weights-of-rank-{os.environ['RANK']}.pt"))

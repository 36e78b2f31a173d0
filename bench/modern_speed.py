#!/usr/bin/env python3
"""Nodes a second and time to depth of the modern search, side by side.

Each engine searches the bench positions (read from src/benchmark.cpp) to a
fixed depth through UCI: a new game before every position, a 16 MB table,
no endgame tables, its own book off, one thread. The engines take turns,
round after round, on one processor. For every engine the script sums its
own reported nodes and times of the last iteration of every position, and
prints the median of the rounds with the ratios against the first engine
(time to depth below 1 and nodes a second above 1: faster). Builds from
before the `bench` command took its positions answer just as well, since
only UCI is spoken.

    bench/modern_speed.py [--cpu N] [--depth D] [--rounds R] ENGINE...
"""
import argparse
import os
import re
import statistics
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH_SOURCE = os.path.join(ROOT, "src", "benchmark.cpp")


def bench_positions():
    text = open(BENCH_SOURCE).read()
    return re.findall(r'^\s+"([^"]+/[^"]+ [wb] [^"]*)",', text, re.M)


class Engine:
    def __init__(self, path, cpu):
        command = ["taskset", "-c", str(cpu), path, "--search", "modern"]
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.send("uci")
        self.read_until("uciok")
        for option in ("Hash value 16", "GaviotaTbPath value <empty>", "OwnBook value false", "Threads value 1"):
            self.send("setoption name " + option)

    def send(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def read_until(self, prefix):
        """The lines up to the one that starts with prefix; the last info
        line with nodes and time among them."""
        last = None
        for line in self.process.stdout:
            if line.startswith("info") and " nodes " in line and " time " in line:
                last = line
            if line.startswith(prefix):
                return last
        sys.exit("the engine ended before it answered " + prefix)

    def search(self, fen, depth):
        self.send("ucinewgame")
        self.send("isready")
        self.read_until("readyok")
        self.send("position fen " + fen)
        self.send("go depth %d" % depth)
        info = self.read_until("bestmove")
        if info is None:
            sys.exit("no info line with nodes and time for " + fen)
        nodes = int(re.search(r" nodes (\d+)", info).group(1))
        milliseconds = int(re.search(r" time (\d+)", info).group(1))
        return nodes, milliseconds

    def quit(self):
        self.send("quit")
        self.process.wait()


def run(path, cpu, depth, positions):
    engine = Engine(path, cpu)
    nodes = milliseconds = 0
    for fen in positions:
        n, ms = engine.search(fen, depth)
        nodes += n
        milliseconds += ms
    engine.quit()
    return nodes, milliseconds / 1000.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--cpu", type=int, default=os.cpu_count() - 1, help="the processor (default the last)")
    parser.add_argument("--depth", type=int, default=13, help="the depth (default 13, the bench's)")
    parser.add_argument("--rounds", type=int, default=3, help="rounds of all engines in turn (default 3)")
    parser.add_argument("engines", nargs="+", metavar="ENGINE")
    args = parser.parse_args()
    positions = bench_positions()
    results = {path: [] for path in args.engines}
    for round_number in range(1, args.rounds + 1):
        for path in args.engines:
            nodes, seconds = run(path, args.cpu, args.depth, positions)
            results[path].append((nodes, seconds))
            print("round %d, %s: %d nodes, %.2f s, %d nps" % (round_number, path, nodes, seconds,
                                                            nodes / max(seconds, 0.001)), flush=True)
    print("medians of %d rounds, %d positions to depth %d:" % (args.rounds, len(positions), args.depth))
    base_time = base_speed = None
    for path in args.engines:
        nodes = statistics.median(n for n, _ in results[path])
        seconds = statistics.median(s for _, s in results[path])
        speed = statistics.median(n / max(s, 0.001) for n, s in results[path])
        if base_time is None:
            base_time, base_speed = seconds, speed
        print("%s: %d nodes, %.2f s, %d nps; time to depth %.2f, nodes a second %.2f" %
              (path, nodes, seconds, speed, seconds / base_time, speed / base_speed))


if __name__ == "__main__":
    main()

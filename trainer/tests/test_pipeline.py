"""The whole pipeline on small data: the engine's self-play records, a short training, and the engine reading
the trained net back with the same evaluations as the trainer's integer forward pass."""

import os
import subprocess
import tempfile
import unittest

from trainer import netfile, quantized, train
from trainer.features import parse_fen

# The engine under test: ctest names the one it built; a run of its own looks for the Release build.
ENGINE = os.environ.get("ZORV_BINARY", os.path.join(os.path.dirname(__file__), "..", "..", "build", "zorv"))
GAMES = "6"
POSITIONS_COMPARED = 40


def run_engine(*args):
    return subprocess.run([ENGINE, *args], capture_output=True, text=True, timeout=120, check=True).stdout


def network_total_for_white(net_path, fen):
    printout = run_engine("--eval", "--search", "modern", "--eval-file", net_path, "--fen", fen)
    return int(next(line for line in printout.splitlines() if line.startswith("network total: ")).split()[-1])


class PipelineTest(unittest.TestCase):
    def test_the_engine_plays_the_data_the_trainer_learns_and_reads_its_net(self):
        self.assertTrue(os.access(ENGINE, os.X_OK), f"no engine at {ENGINE}")
        with tempfile.TemporaryDirectory() as folder:
            records = os.path.join(folder, "games.bin")
            run_engine("--datagen", records, "--datagen-format", "binary", "--games", GAMES, "--threads", "2",
                       "--random", "3", "--datagen-nodes", "1")
            out = os.path.join(folder, "net")
            train.run(train.parse_args(["--data", records, "--out", out, "--hidden", "32", "--epochs", "2",
                                        "--batch", "64", "--min-ply", "0", "--validation-share", "0.1",
                                        "--threads", "1"]))
            net_path = next(os.path.join(out, name) for name in os.listdir(out) if name.endswith(".nnue"))
            net = netfile.read(net_path)
            lines = run_engine("--datagen-text", records).splitlines()
            self.assertGreater(len(lines), POSITIONS_COMPARED)
            for line in lines[:: len(lines) // POSITIONS_COMPARED][:POSITIONS_COMPARED]:
                fen = line.split(" | ")[0]
                position = parse_fen(fen)
                for_side_to_move = quantized.evaluate(net, position)
                white = for_side_to_move if " w " in fen else -for_side_to_move
                self.assertEqual(network_total_for_white(net_path, fen), white, fen)


if __name__ == "__main__":
    unittest.main()

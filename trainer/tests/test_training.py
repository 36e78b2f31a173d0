import contextlib
import io
import os
import socket
import subprocess
import sys
import tempfile
import unittest

import numpy as np
import torch

from trainer import data, netfile, quantized, train
from trainer.features import BLACK, WHITE, active_features, parse_fen
from trainer.fixtures import read_fens
from trainer.model import PerspectiveNet
from trainer.synthetic import random_records

FIXTURE_DIR = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "nnue")
ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
# Debian's torch 1.13 under Python 3.11 cannot parse torchrun's default "--redirects 0": the workers' standard
# output goes through files and is copied to the console instead.
TORCHRUN_OUTPUT = ["--redirects", "1", "--tee", "1"]
PIECE_VALUES = np.array([100, 300, 300, 500, 900, 0, 500, 0], dtype=np.int64)


def material_records(count, seed):
    """Random positions scored by their material, so that a net has something to learn."""
    records = random_records(count, np.random.default_rng(seed))
    men = records["men"]
    nibbles = np.stack([men & 15, men >> 4], axis=2).reshape(count, 32).astype(np.int64)
    occupancy = np.ascontiguousarray(records["occupancy"])
    used = np.arange(32) < np.unpackbits(occupancy.view(np.uint8).reshape(-1, 8), axis=1).sum(axis=1)[:, None]
    signed = np.where(nibbles >= 8, -1, 1) * PIECE_VALUES[nibbles & 7] * used
    records["score"] = np.clip(signed.sum(axis=1), -3000, 3000)
    records["result"] = 1 + np.sign(records["score"])
    return records


def padded_features(position, side):
    features = active_features(position, side)
    return features + [data.PADDING_FEATURE] * (32 - len(features))


def float_evaluation(model, fen, scale):
    position = parse_fen(fen)
    us, them = position.side_to_move, BLACK if position.side_to_move == WHITE else WHITE
    with torch.no_grad():
        output = model(torch.tensor([padded_features(position, us)]), torch.tensor([padded_features(position, them)]),
                       torch.tensor([len(position.men)]))
    return float(output[0]) * scale


def quiet_run(argv):
    with contextlib.redirect_stdout(io.StringIO()) as printed:
        net = train.run(train.parse_args(argv))
    return net, printed.getvalue()


class SigmoidScaleTest(unittest.TestCase):
    def test_the_fitted_scale_is_the_one_the_results_were_drawn_with(self):
        rng = np.random.default_rng(5)
        records = random_records(200_000, rng)
        records["score"] = rng.integers(-1500, 1500, len(records))
        white_wins = rng.random(len(records)) < 1.0 / (1.0 + np.exp(-records["score"] / 180.0))
        records["result"] = np.where(white_wins, 2, 0)
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "scored.bin")
            records.tofile(path)
            fitted = train.fitted_sigmoid_scale(data.DataSet([path], 0.0), data.Filter())
        self.assertAlmostEqual(fitted, 180.0, delta=10.0)


class QuantizationTest(unittest.TestCase):
    def test_quantized_forward_pass_follows_the_float_net(self):
        fens = read_fens(os.path.join(FIXTURE_DIR, "fixture-positions.fen"))
        for activation, buckets in [(netfile.CRELU, 1), (netfile.SCRELU, 8)]:
            with self.subTest(activation=activation, buckets=buckets):
                torch.manual_seed(2)
                model = PerspectiveNet(32, buckets, activation)
                with torch.no_grad():
                    model.features.weight[:768].normal_(0.0, 0.12)
                    model.feature_bias.uniform_(0.1, 0.6)
                    model.output.weight.normal_(0.0, 0.5)
                model.clip_weights()
                net = model.quantized()
                differences = [abs(quantized.evaluate(net, parse_fen(fen)) - float_evaluation(model, fen, 400))
                               for fen in fens]
                spread = np.std([float_evaluation(model, fen, 400) for fen in fens])
                self.assertGreater(spread, 100)
                # Output weights in steps of 1/64 leave a few centipawns of the float net's evaluation.
                self.assertLess(max(differences), 25, differences)
                self.assertLess(np.mean(differences), 8, differences)

    def test_clipped_weights_quantize(self):
        model = PerspectiveNet(16, 1, netfile.SCRELU)
        with torch.no_grad():
            model.features.weight.fill_(50.0)
            model.feature_bias.fill_(-50.0)
            model.output.weight.fill_(-50.0)
        model.clip_weights()
        net = model.quantized()
        self.assertEqual((net.feature_weights.max(), net.feature_bias.min(), net.output_weights.min()),
                         (505, -505, -127))
        self.assertEqual(net.feature_weights.shape, (768, 16))


class TrainingTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.folder.name, "material.bin")
        material_records(6000, seed=4).tofile(self.data)

    def tearDown(self):
        self.folder.cleanup()

    def arguments(self, out, *extra):
        return ["--data", self.data, "--out", os.path.join(self.folder.name, out), "--hidden", "32", "--batch", "256",
                "--min-ply", "0", "--validation-share", "0.1", "--threads", "1", "--lr", "0.01",
                "--sigmoid-scale", "400", *extra]

    def held_out_loss(self, args, model):
        dataset = data.DataSet(args.data, args.validation_share)
        batch = data.decode(data.read_range(dataset.validation, 0, dataset.validation_records))
        with torch.no_grad():
            return float(train.error_sum(args, model, batch)) / len(batch)

    def test_training_lowers_the_held_out_loss_and_writes_a_net(self):
        argv = self.arguments("run", "--epochs", "4", "--net-every-epoch")
        args = train.parse_args(argv)
        torch.manual_seed(args.seed)
        before = self.held_out_loss(args, PerspectiveNet(32, 1, netfile.SCRELU))
        model, printed = quiet_run(argv)
        after = self.held_out_loss(args, model)
        self.assertLess(after, 0.5 * before, printed)
        self.assertIn("positions/s", printed)
        nets = sorted(name for name in os.listdir(args.out) if name.endswith(".nnue"))
        self.assertEqual(len(nets), 5, nets)
        final = next(name for name in nets if "-e0" not in name)
        self.assertIn(f"net: {os.path.join(args.out, final)}", printed)
        written = netfile.read(os.path.join(args.out, final))
        np.testing.assert_array_equal(written.output_weights, model.quantized().output_weights)

    def test_a_resumed_run_ends_where_an_unbroken_one_does(self):
        unbroken, _ = quiet_run(self.arguments("unbroken", "--epochs", "3", "--lr-drops", "2"))
        quiet_run(self.arguments("broken", "--epochs", "1", "--lr-drops", "2"))
        resumed, printed = quiet_run(self.arguments("broken", "--epochs", "3", "--lr-drops", "2", "--resume"))
        self.assertIn("resuming after epoch 1", printed)
        for name, tensor in unbroken.state_dict().items():
            self.assertTrue(torch.equal(tensor, resumed.state_dict()[name]), name)

    def test_resume_refuses_another_architecture(self):
        quiet_run(self.arguments("first", "--epochs", "1"))
        with self.assertRaises(SystemExit), contextlib.redirect_stdout(io.StringIO()):
            train.run(train.parse_args(self.arguments("first", "--epochs", "2", "--hidden", "64", "--resume")))

    def test_two_processes_end_with_the_same_weights(self):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        out = os.path.join(self.folder.name, "distributed")
        worker = os.path.join(os.path.dirname(__file__), "distributed_worker.py")
        command = [sys.executable, "-m", "torch.distributed.run", *TORCHRUN_OUTPUT, "--nproc_per_node", "2",
                   "--master_addr", "127.0.0.1", "--master_port", str(port), worker]
        environment = dict(os.environ, PYTHONPATH=os.path.abspath(ROOT), GLOO_SOCKET_IFNAME="lo", OMP_NUM_THREADS="1")
        # K is fitted by the first process alone and shared: a process without it would train to NaN weights.
        finished = subprocess.run(command + self.arguments("distributed", "--epochs", "2", "--sigmoid-scale", "0"),
                                  env=environment, capture_output=True, text=True, timeout=120)
        self.assertEqual(finished.returncode, 0, finished.stderr[-3000:])
        weights = [torch.load(os.path.join(out, f"weights-of-rank-{rank}.pt")) for rank in range(2)]
        torch.manual_seed(1)
        initial = PerspectiveNet(32, 1, netfile.SCRELU).state_dict()
        for name in weights[0]:
            self.assertTrue(torch.equal(weights[0][name], weights[1][name]), name)
            self.assertFalse(torch.equal(weights[0][name], initial[name]), name)
        self.assertIn("2 process(es)", finished.stdout)
        self.assertEqual(finished.stdout.count("K fitted to the data"), 1)


if __name__ == "__main__":
    unittest.main()

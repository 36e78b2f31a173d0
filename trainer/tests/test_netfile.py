import os
import struct
import tempfile
import unittest
import zlib

import numpy as np

from trainer import netfile


def random_net(hidden=16, buckets=3, activation=netfile.SCRELU, seed=5):
    rng = np.random.default_rng(seed)
    return netfile.QuantizedNet(hidden, buckets, activation, 255, 64, 400,
                                rng.integers(-500, 500, (768, hidden)).astype(np.int16),
                                rng.integers(-500, 500, hidden).astype(np.int16),
                                rng.integers(-127, 127, (buckets, 2 * hidden)).astype(np.int16),
                                rng.integers(-10 ** 6, 10 ** 6, buckets).astype(np.int32))


def with_header_field(data, offset, fmt, value):
    changed = bytearray(data)
    struct.pack_into(fmt, changed, offset, value)
    return bytes(changed)


class NetFileTest(unittest.TestCase):
    def test_round_trip_keeps_every_integer(self):
        net = random_net()
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "net.nnue")
            netfile.write(path, net)
            self.assertEqual(os.path.getsize(path), 64 + netfile.payload_bytes(16, 3))
            loaded = netfile.read(path)
        for field in ("hidden", "buckets", "activation", "qa", "qb", "scale"):
            self.assertEqual(getattr(loaded, field), getattr(net, field))
        for field in ("feature_weights", "feature_bias", "output_weights", "output_bias"):
            np.testing.assert_array_equal(getattr(loaded, field), getattr(net, field))

    def test_header_layout(self):
        data = netfile.encode(random_net())
        self.assertEqual(data[:8], b"ZORVNNUE")
        self.assertEqual(struct.unpack_from("<IIIIIiiiII", data, 8),
                         (1, 768, 16, 3, 1, 255, 64, 400, len(data) - 64, zlib.crc32(data[64:])))
        self.assertEqual(data[48:64], bytes(16))
        # The payload starts with feature 0's weights, then feature 1's.
        self.assertEqual(struct.unpack_from("<2h", data, 64 + 2 * 16), tuple(random_net().feature_weights[1][:2]))

    def test_damaged_or_foreign_files_are_refused(self):
        good = netfile.encode(random_net())
        payload_flip = bytearray(good)
        payload_flip[100] ^= 1
        cases = {
            "magic": b"ZORVNNUF" + good[8:],
            "version": with_header_field(good, 8, "<I", 2),
            "inputs": with_header_field(good, 12, "<I", 769),
            "hidden": with_header_field(good, 16, "<I", 24),
            "buckets": with_header_field(good, 20, "<I", 17),
            "activation": with_header_field(good, 24, "<I", 2),
            "payload size": with_header_field(good, 40, "<I", len(good) - 62),
            "checksum": bytes(payload_flip),
            "reserved": good[:63] + b"\x01" + good[64:],
            "truncated": good[:-1],
            "trailing": good + b"\x00",
            "header only": good[:64],
            "empty": b"",
        }
        for name, data in cases.items():
            with self.subTest(name):
                with self.assertRaises(netfile.NetFileError):
                    netfile.decode(data)

    def test_quantize_rounds_and_refuses_what_does_not_fit(self):
        weights = np.zeros((768, 16))
        weights[0, 0] = 0.5
        net = netfile.quantize(weights, np.full(16, -0.1), np.full((1, 32), 0.25), [0.01], netfile.CRELU)
        self.assertEqual((net.feature_weights[0, 0], net.feature_bias[0], net.output_weights[0, 0],
                          net.output_bias[0]), (128, -26, 16, 163))
        weights[0, 0] = 200.0
        with self.assertRaises(netfile.NetFileError):
            netfile.quantize(weights, np.zeros(16), np.zeros((1, 32)), [0.0], netfile.CRELU)


if __name__ == "__main__":
    unittest.main()

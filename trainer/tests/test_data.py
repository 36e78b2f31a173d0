import os
import tempfile
import unittest

import numpy as np

from trainer import data
from trainer.features import active_features, parse_fen
from trainer.tests.records import game_mark, position_record

A1, H1, H8 = 0, 7, 63
# (FEN, score from White's side, result 0 Black won / 1 draw / 2 White won, rooks that may castle, en passant)
POSITIONS = [
    ("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 20", 35, 2, (A1, H1, H8), 64),
    ("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 2", -20, 1, (), 20),
    ("8/8/4k3/8/8/4K3/4P3/8 b - - 0 60", -250, 0, (), 64),
    ("6k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 3", 3000, 2, (), 64),
    ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 15, 1, (), 64),
]


def write(folder, name, chunks):
    path = os.path.join(folder, name)
    with open(path, "wb") as out:
        out.write(b"".join(chunks))
    return path


def fixture_file(folder):
    records = [position_record(*position) for position in POSITIONS]
    # A game mark leads, and a half record ends the file, as a killed writer leaves it.
    return write(folder, "games.bin", [game_mark(7, 0, len(records))] + records + [b"\x01" * 17])


class DecodeTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.records = data.open_records(fixture_file(self.folder.name))

    def tearDown(self):
        del self.records
        self.folder.cleanup()

    def test_positions_decode_to_the_features_each_side_sees(self):
        self.assertEqual(len(self.records), 1 + len(POSITIONS))
        batch = data.decode(self.records)
        self.assertEqual(len(batch), len(POSITIONS))
        for row, (fen, score, result, _, _) in enumerate(POSITIONS):
            with self.subTest(fen):
                position = parse_fen(fen)
                us, them = position.side_to_move, 1 - position.side_to_move
                used = batch.us[row] != data.PADDING_FEATURE
                self.assertEqual(sorted(batch.us[row][used]), sorted(active_features(position, us)))
                self.assertEqual(sorted(batch.them[row][batch.them[row] != data.PADDING_FEATURE]),
                                 sorted(active_features(position, them)))
                self.assertEqual(batch.men[row], len(position.men))
                sign = -1 if us else 1
                self.assertEqual(batch.score[row], sign * score)
                self.assertEqual(batch.result[row], result / 2 if us == 0 else 1 - result / 2)

    def test_filters_by_ply_and_score(self):
        cases = [(data.Filter(), [35, 20, 250, 3000, 15]), (data.Filter(min_ply=16), [35, 250]),
                 (data.Filter(max_score=100), [35, 20, 15]), (data.Filter(min_ply=3, max_score=2999), [35, 20, 250])]
        for position_filter, scores in cases:
            with self.subTest(position_filter):
                # Scores come out from the side to move's view: Black moves in the second and third.
                batch = data.decode(self.records, position_filter)
                self.assertEqual(list(batch.score), scores)
                # Read without the features, the same positions keep the same scores and results.
                score, result = data.scores_and_results(self.records, position_filter)
                self.assertEqual((list(score), list(result)), (scores, list(batch.result)))
        self.assertEqual(list(data.ply_of(self.records[1:])), [38, 3, 119, 4, 0])

    def test_unreadable_records_are_skipped(self):
        broken = np.array(self.records[1:3])
        broken[0]["men"][0] = (broken[0]["men"][0] & 0xF0) | 7  # a code never written
        broken[1]["result"] = 3
        too_many = np.array(self.records[1:2])
        too_many["occupancy"] = np.uint64((1 << 33) - 1)
        self.assertEqual(len(data.decode(np.concatenate([broken, too_many]))), 0)


class EngineRecordsTest(unittest.TestCase):
    """Records of four games written by `zorv --datagen selfplay.bin --datagen-format binary --games 4 --threads 2
    --datagen-nodes 500 --random 7`, and the engine's text of them (`zorv --datagen-text selfplay.bin`)."""

    def test_the_engines_records_decode_as_its_text_says(self):
        folder = os.path.join(os.path.dirname(__file__), "data")
        records = data.open_records(os.path.join(folder, "selfplay.bin"))
        batch = data.decode(records)
        with open(os.path.join(folder, "selfplay.txt")) as text:
            lines = [line.rsplit("|", 2) for line in text]
        self.assertEqual((len(records) - len(lines), len(batch)), (4, len(lines)))
        for row, (fen, score, result) in enumerate(lines):
            position = parse_fen(fen)
            us = position.side_to_move
            sign = -1 if us else 1
            decoded = (sorted(batch.us[row][batch.us[row] != data.PADDING_FEATURE]),
                       sorted(batch.them[row][batch.them[row] != data.PADDING_FEATURE]), batch.score[row],
                       batch.result[row])
            expected = (sorted(active_features(position, us)), sorted(active_features(position, 1 - us)),
                        sign * int(score), float(result) if us == 0 else 1 - float(result))
            self.assertEqual(decoded, expected, fen)
        del records


class DataSetTest(unittest.TestCase):
    def test_files_join_and_each_holds_out_its_tail(self):
        with tempfile.TemporaryDirectory() as folder:
            first = write(folder, "a.bin", [position_record(POSITIONS[0][0], score, 1) for score in range(100)])
            second = write(folder, "b.bin", [position_record(POSITIONS[1][0], score, 1) for score in range(100, 150)])
            dataset = data.DataSet([first, second], validation_share=0.1)
            self.assertEqual((dataset.training_records, dataset.validation_records), (135, 15))
            held_out = data.read_range(dataset.validation, 0, 15)["score"]
            self.assertEqual(list(held_out), list(range(90, 100)) + list(range(145, 150)))

            shares = [data.share_of(dataset.training_records, rank, 2) for rank in range(2)]
            self.assertEqual(shares, [(0, 67), (67, 135)])
            seen = []
            for start, stop in shares:
                rng = np.random.default_rng(3)
                for batch in data.shuffled_batches(dataset.training, start, stop, 8, 8, rng, data.Filter()):
                    self.assertEqual(len(batch), 8)
                    # The first file's positions have White to move, the second's Black.
                    seen += [int(score) if score < 100 else -int(score) for score in batch.score]
            seen = [abs(score) for score in seen]
            self.assertEqual(len(seen), len(set(seen)), "a record came twice in an epoch")
            self.assertTrue(set(seen) <= set(range(90)) | set(range(100, 145)))
            self.assertNotEqual(seen, sorted(seen))
            del dataset


if __name__ == "__main__":
    unittest.main()

"""Trains the evaluation network on position records and writes the quantized net.

    python3 -m trainer.train --data FILE... --out DIRECTORY [options]

The target blends the game's result with the search's score:
wdl * result + (1 - wdl) * sigmoid(score / K), both from the side to move's
view, and the error is |sigmoid(eval / K) - target| ** power with eval the
net's output times SCALE. Every epoch writes DIRECTORY/checkpoint.pt;
--resume goes on from it. Started by torchrun, the processes train one net
together (backend gloo), each on its own share of the data.
"""

import argparse
import hashlib
import os
import pickle
import queue
import sys
import threading
import time

import numpy as np
import torch
import torch.distributed as dist
from torch.nn.parallel import DistributedDataParallel

from . import data, netfile
from .model import PerspectiveNet

CHECKPOINT_NAME = "checkpoint.pt"
ACTIVATIONS = {"crelu": netfile.CRELU, "screlu": netfile.SCRELU}
PREFETCHED_BATCHES = 4
PROGRESS_SECONDS = 10.0
ARCHITECTURE_KEYS = ("hidden", "buckets", "activation", "qa", "qb", "scale")
# The fit of K: the records it reads, in runs spread over the data, the range it searches in centipawns, and
# the steps of its golden-section search.
SIGMOID_FIT_RECORDS = 1 << 20
SIGMOID_FIT_RUNS = 1024
SIGMOID_FIT_RANGE = (20.0, 2000.0)
SIGMOID_FIT_STEPS = 40
GOLDEN = (5 ** 0.5 - 1) / 2


def parse_args(argv=None):
    parser = argparse.ArgumentParser(prog="python3 -m trainer.train", description=__doc__.splitlines()[0])
    parser.add_argument("--data", nargs="+", required=True, help="record files (zorv --datagen-format binary)")
    parser.add_argument("--out", required=True, help="folder of the checkpoint and the nets")
    parser.add_argument("--hidden", type=int, default=256, help="accumulator width N (default 256)")
    parser.add_argument("--buckets", type=int, default=1, help="output buckets by count of men (default 1)")
    parser.add_argument("--activation", choices=sorted(ACTIVATIONS), default="screlu")
    parser.add_argument("--epochs", type=int, default=40)
    parser.add_argument("--epoch-positions", type=int, default=0,
                        help="records an epoch reads, all processes together (default: all training records)")
    parser.add_argument("--batch", type=int, default=16384, help="records a step, each process (default 16384)")
    parser.add_argument("--lr", type=float, default=0.001, help="Adam's learning rate (default 0.001)")
    parser.add_argument("--lr-drops", type=int, nargs="*", default=[30],
                        help="epochs (from 1) from which the learning rate is multiplied by --lr-drop (default 30)")
    parser.add_argument("--lr-drop", type=float, default=0.1)
    parser.add_argument("--wdl", type=float, default=0.4, help="weight of the game's result in the target (0.4)")
    parser.add_argument("--sigmoid-scale", type=float, default=0.0,
                        help="K: centipawns of the score that make a sigmoid's unit (default 0: fitted to the "
                             "data, the K whose sigmoid of the score best predicts the results)")
    parser.add_argument("--power", type=float, default=2.0, help="exponent of the error (2, or 2.5)")
    parser.add_argument("--min-ply", type=int, default=16, help="train on positions from this ply on (default 16)")
    parser.add_argument("--max-score", type=int, default=0, help="skip positions scored beyond this (0: none)")
    parser.add_argument("--validation-share", type=float, default=0.01,
                        help="the share of each file, from its end, held out (default 0.01)")
    parser.add_argument("--validation-positions", type=int, default=1 << 20,
                        help="held-out records measured each epoch at most (default 1048576)")
    parser.add_argument("--qa", type=int, default=netfile.DEFAULT_QA)
    parser.add_argument("--qb", type=int, default=netfile.DEFAULT_QB)
    parser.add_argument("--scale", type=int, default=netfile.DEFAULT_SCALE,
                        help="centipawns of the net's unit output (default 400)")
    parser.add_argument("--threads", type=int, default=0, help="threads of each process (default: its share of the "
                                                               "processors it may run on)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--resume", action="store_true", help="go on from the checkpoint in --out")
    parser.add_argument("--net-every-epoch", action="store_true", help="write the quantized net after each epoch")
    args = parser.parse_args(argv)
    check_args(parser, args)
    return args


def check_args(parser, args):
    if args.hidden % netfile.HIDDEN_STEP or not netfile.MIN_HIDDEN <= args.hidden <= netfile.MAX_HIDDEN:
        parser.error(f"--hidden must be a multiple of {netfile.HIDDEN_STEP} in "
                     f"{netfile.MIN_HIDDEN}..{netfile.MAX_HIDDEN}")
    if not 1 <= args.buckets <= netfile.MAX_BUCKETS:
        parser.error(f"--buckets must be in 1..{netfile.MAX_BUCKETS}")
    if not 0.0 <= args.wdl <= 1.0:
        parser.error("--wdl must be in [0, 1]")
    for name in ("epochs", "batch", "power", "qa", "qb", "scale"):
        if getattr(args, name) <= 0:
            parser.error(f"--{name.replace('_', '-')} must be positive")
    if args.sigmoid_scale < 0:
        parser.error("--sigmoid-scale must be positive, or 0 to fit it")
    if not 0.0 <= args.validation_share < 1.0:
        parser.error("--validation-share must be in [0, 1)")


class Processes:
    """This process's place among those training together (one alone without torchrun)."""

    def __init__(self):
        self.world = int(os.environ.get("WORLD_SIZE", "1"))
        self.rank = int(os.environ.get("RANK", "0"))
        self.local_world = int(os.environ.get("LOCAL_WORLD_SIZE", "1"))
        # Every tensor handed to a collective, kept to the end: were a gloo worker thread to drop the last
        # reference of one, it would wait for the interpreter's lock while the process group's destructor,
        # holding that lock, waits for the thread, and the process would never end.
        self.exchanged = []
        if self.world > 1:
            dist.init_process_group("gloo")

    @property
    def leader(self):
        return self.rank == 0

    def sum(self, values):
        totals = torch.tensor(values, dtype=torch.float64)
        if self.world > 1:
            dist.all_reduce(totals)
            self.exchanged.append(totals)
        return totals.tolist()

    def leaders(self, value):
        """The first process's number, in every process."""
        shared = torch.tensor([value], dtype=torch.float64)
        if self.world > 1:
            dist.broadcast(shared, 0)
            self.exchanged.append(shared)
        return float(shared[0])

    def close(self):
        """Ends the process group; the model wrapped for it must be gone already."""
        if self.world > 1:
            dist.destroy_process_group()
        self.exchanged.clear()


def thread_count(args, processes):
    if args.threads:
        return args.threads
    return max(1, len(os.sched_getaffinity(0)) // processes.local_world)


def architecture(args):
    return {"hidden": args.hidden, "buckets": args.buckets, "activation": ACTIVATIONS[args.activation],
            "qa": args.qa, "qb": args.qb, "scale": args.scale}


def learning_rate(args, epoch):
    drops = sum(1 for drop in args.lr_drops if epoch >= drop)
    return args.lr * args.lr_drop ** drops


def fitted_sigmoid_scale(dataset, position_filter):
    """The K whose sigmoid of the search's score best predicts the games' results (least squares), on records
    spread over the training data: with it, the blend of score and result in the target keeps the score's
    scale, and the net's centipawns stay those of the search's scores, which its pruning margins expect."""
    score, result = data.scores_and_results(
        _spread_records(dataset, min(dataset.training_records, SIGMOID_FIT_RECORDS)), position_filter)
    score, result = score.astype(np.float64), result.astype(np.float64)

    def error(scale):
        return float(np.mean((1.0 / (1.0 + np.exp(-score / scale)) - result) ** 2))

    low, high = SIGMOID_FIT_RANGE
    for _ in range(SIGMOID_FIT_STEPS):  # golden-section search: the error has one minimum in the range
        first, second = high - GOLDEN * (high - low), low + GOLDEN * (high - low)
        if error(first) < error(second):
            high = second
        else:
            low = first
    return (low + high) / 2


def _spread_records(dataset, count):
    """About `count` records read as runs spread evenly over the training data."""
    runs = min(SIGMOID_FIT_RUNS, count)
    length = max(1, count // runs)
    starts = np.linspace(0, max(dataset.training_records - length, 0), runs).astype(np.int64)
    return np.concatenate([data.read_range(dataset.training, start, start + length) for start in starts])


def target(args, batch):
    score = torch.sigmoid(torch.from_numpy(batch.score) / args.sigmoid_scale)
    return args.wdl * torch.from_numpy(batch.result) + (1.0 - args.wdl) * score


def error_sum(args, model, batch):
    """The summed error of a batch (zero for an empty one, which still takes part in the gradients' exchange)."""
    output = model(torch.from_numpy(batch.us), torch.from_numpy(batch.them), torch.from_numpy(batch.men))
    predicted = torch.sigmoid(output * (args.scale / args.sigmoid_scale))
    return (predicted - target(args, batch)).abs().pow(args.power).sum()


def prefetched(batches):
    """The batches of a generator, decoded ahead in a thread of their own."""
    ready = queue.Queue(PREFETCHED_BATCHES)
    done = object()

    def work():
        for batch in batches:
            ready.put(batch)
        ready.put(done)

    threading.Thread(target=work, daemon=True).start()
    while (batch := ready.get()) is not done:
        yield batch


def log(processes, text):
    if processes.leader:
        print(text, flush=True)


def save_atomically(obj, path):
    temporary = f"{path}.part"
    torch.save(obj, temporary)
    os.replace(temporary, path)


def write_net(args, model, tag=""):
    """Writes the quantized net as zorv-<N>[-<tag>]-<sha256 of the file, 8 digits>.nnue; returns its path."""
    encoded = netfile.encode(model.quantized(args.qa, args.qb, args.scale))
    name = "-".join(["zorv", str(args.hidden)] + ([tag] if tag else []) + [hashlib.sha256(encoded).hexdigest()[:8]])
    path = os.path.join(args.out, name + ".nnue")
    temporary = f"{path}.part"
    with open(temporary, "wb") as out:
        out.write(encoded)
    os.replace(temporary, path)
    return path


def load_checkpoint(args, model, optimizer):
    path = os.path.join(args.out, CHECKPOINT_NAME)
    try:
        checkpoint = torch.load(path)
    except (OSError, RuntimeError, EOFError, pickle.UnpicklingError) as error:
        sys.exit(f"cannot resume: {error}")
    if checkpoint["architecture"] != architecture(args):
        sys.exit(f"{path} holds a net of {checkpoint['architecture']}, not of {architecture(args)}")
    model.load_state_dict(checkpoint["model"])
    optimizer.load_state_dict(checkpoint["optimizer"])
    return checkpoint["epoch"]


def validation_loss(args, model, dataset, processes, position_filter):
    total = min(dataset.validation_records, args.validation_positions)
    start, stop = data.share_of(total, processes.rank, processes.world)
    errors, count = 0.0, 0
    with torch.no_grad():
        for batch in data.sequential_batches(dataset.validation, start, stop, args.batch, position_filter):
            errors += float(error_sum(args, model, batch))
            count += len(batch)
    errors, count = processes.sum([errors, count])
    return errors / count if count else float("nan")


def train_epoch(args, epoch, model, optimizer, dataset, processes, position_filter):
    """One epoch; returns the mean training error and the positions a second of all processes."""
    start, stop = data.share_of(dataset.training_records, processes.rank, processes.world)
    epoch_positions = args.epoch_positions or dataset.training_records
    steps = max(1, min(epoch_positions, dataset.training_records) // processes.world // args.batch)
    rng = np.random.default_rng([args.seed, epoch, processes.rank])
    net = model.module if isinstance(model, DistributedDataParallel) else model
    batches = prefetched(data.shuffled_batches(dataset.training, start, stop, args.batch, steps, rng,
                                               position_filter))
    began = last_report = time.monotonic()
    errors = trained = 0.0
    for step, batch in enumerate(batches, 1):
        optimizer.zero_grad(set_to_none=True)
        loss = error_sum(args, model, batch) / max(len(batch), 1)
        loss.backward()
        optimizer.step()
        net.clip_weights()
        errors += float(loss) * len(batch)
        trained += len(batch)
        now = time.monotonic()
        if now - last_report >= PROGRESS_SECONDS:
            last_report = now
            log(processes, f"epoch {epoch} step {step}/{steps} loss {errors / max(trained, 1):.6f} "
                           f"{trained * processes.world / (now - began):,.0f} positions/s")
    errors, trained = processes.sum([errors, trained])
    return errors / max(trained, 1), trained / (time.monotonic() - began)


def run(args):
    """Trains as the arguments say; returns the float model."""
    processes = Processes()
    torch.set_num_threads(thread_count(args, processes))
    torch.manual_seed(args.seed)
    os.makedirs(args.out, exist_ok=True)
    try:
        dataset = data.DataSet(args.data, args.validation_share)
    except OSError as error:
        sys.exit(f"cannot read the data: {error}")
    if dataset.training_records // processes.world < args.batch:
        sys.exit(f"{dataset.training_records} training records are fewer than --batch {args.batch} for each of "
                 f"{processes.world} processes")
    position_filter = data.Filter(min_ply=args.min_ply, max_score=args.max_score)
    if not args.sigmoid_scale:
        # One process fits, the others take its K.
        args.sigmoid_scale = processes.leaders(fitted_sigmoid_scale(dataset, position_filter) if processes.leader
                                               else 0.0)
        log(processes, f"K fitted to the data: {args.sigmoid_scale:.1f} centipawns")
    net = PerspectiveNet(args.hidden, args.buckets, ACTIVATIONS[args.activation])
    optimizer = torch.optim.Adam(net.parameters(), lr=args.lr)
    first_epoch = 1
    if args.resume:
        first_epoch = load_checkpoint(args, net, optimizer) + 1
        log(processes, f"resuming after epoch {first_epoch - 1}")
    model = DistributedDataParallel(net) if processes.world > 1 else net
    log(processes, f"{dataset.training_records:,} training and {dataset.validation_records:,} held-out records; "
                   f"net (768 -> {args.hidden}) x 2 -> {args.buckets} {args.activation}; {processes.world} "
                   f"process(es) of {torch.get_num_threads()} threads")
    for epoch in range(first_epoch, args.epochs + 1):
        for group in optimizer.param_groups:
            group["lr"] = learning_rate(args, epoch)
        began = time.monotonic()
        training, speed = train_epoch(args, epoch, model, optimizer, dataset, processes, position_filter)
        held_out = validation_loss(args, net, dataset, processes, position_filter)
        log(processes, f"epoch {epoch} done: loss {training:.6f} validation {held_out:.6f} "
                       f"lr {learning_rate(args, epoch):g} {speed:,.0f} positions/s {time.monotonic() - began:.1f} s")
        if processes.leader:
            save_atomically({"model": net.state_dict(), "optimizer": optimizer.state_dict(), "epoch": epoch,
                             "architecture": architecture(args)}, os.path.join(args.out, CHECKPOINT_NAME))
            if args.net_every_epoch:
                log(processes, f"epoch {epoch} net: {write_net(args, net, f'e{epoch:03d}')}")
    if processes.leader:
        log(processes, f"net: {write_net(args, net)}")
    del model
    processes.close()
    return net


def main(argv=None):
    run(parse_args(argv))


if __name__ == "__main__":
    main()

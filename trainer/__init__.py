"""The trainer of zorv's evaluation network: data reading, the model, training, and the quantized net file."""

import os

# Torch's idle OpenMP threads sleep instead of spinning, and so leave the
# processor to the thread that decodes the next batches: spinning, two
# threads trained at less than half the speed of one. Read when torch loads,
# so it is set before any module of the package imports torch.
os.environ.setdefault("OMP_WAIT_POLICY", "PASSIVE")

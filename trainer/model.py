"""The perspective network (768 -> N) x 2 -> 1 with optional output buckets, in floats for training.

The net's output is the evaluation divided by SCALE: the quantized net
multiplies it back. The accumulators are clamped to [0, 1] (CReLU), squared
for SCReLU, as the engine clamps its integers to [0, QA].
"""

import numpy as np
import torch
from torch import nn

from . import netfile
from .data import PADDING_FEATURE
from .features import bucket_divisor

# The feature weights, their bias and the output weights stay within this
# bound, so that the feature weights times QA and the output weights times QB
# fit int16, and 32 men's weights and the bias still fit the int16
# accumulator.
WEIGHT_BOUND = 1.98


class PerspectiveNet(nn.Module):
    def __init__(self, hidden=256, buckets=1, activation=netfile.SCRELU):
        super().__init__()
        self.hidden, self.buckets, self.activation = hidden, buckets, activation
        # One row a feature and a zero row for the empty slots of positions with fewer than 32 men.
        self.features = nn.EmbeddingBag(PADDING_FEATURE + 1, hidden, mode="sum", padding_idx=PADDING_FEATURE)
        self.feature_bias = nn.Parameter(torch.empty(hidden))
        self.output = nn.Linear(2 * hidden, buckets)
        bound = 1.0 / np.sqrt(PADDING_FEATURE)
        with torch.no_grad():
            nn.init.uniform_(self.features.weight, -bound, bound)
            self.features.weight[PADDING_FEATURE].zero_()
            nn.init.uniform_(self.feature_bias, -bound, bound)

    def activate(self, accumulator):
        clamped = accumulator.clamp(0.0, 1.0)
        return clamped * clamped if self.activation == netfile.SCRELU else clamped

    def forward(self, us, them, men):
        """The output (evaluation / SCALE) for the side to move, its features `us`, the other side's `them`."""
        hidden = torch.cat([self.activate(self.features(us) + self.feature_bias),
                            self.activate(self.features(them) + self.feature_bias)], dim=1)
        outputs = self.output(hidden)
        if self.buckets == 1:
            return outputs[:, 0]
        bucket = torch.clamp((men - 2) // bucket_divisor(self.buckets), max=self.buckets - 1)
        return outputs.gather(1, bucket.unsqueeze(1))[:, 0]

    def clip_weights(self):
        with torch.no_grad():
            self.features.weight.clamp_(-WEIGHT_BOUND, WEIGHT_BOUND)
            self.feature_bias.clamp_(-WEIGHT_BOUND, WEIGHT_BOUND)
            self.output.weight.clamp_(-WEIGHT_BOUND, WEIGHT_BOUND)

    def quantized(self, qa=netfile.DEFAULT_QA, qb=netfile.DEFAULT_QB, scale=netfile.DEFAULT_SCALE):
        """The net's integers as the engine reads them."""
        with torch.no_grad():
            return netfile.quantize(feature_weights=self.features.weight[:PADDING_FEATURE].double().numpy(),
                                    feature_bias=self.feature_bias.double().numpy(),
                                    output_weights=self.output.weight.double().numpy(),
                                    output_bias=self.output.bias.double().numpy(), activation=self.activation,
                                    qa=qa, qb=qb, scale=scale)

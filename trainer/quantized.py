"""The integer forward pass of a quantized net, as the engine computes it.

Integers all the way, with the engine's semantics: the accumulators are
int16, the output sum is 32-bit, and every division truncates toward zero.
"""

import numpy as np

from .features import WHITE, BLACK, active_features, output_bucket
from .netfile import SCRELU

INT16_MIN, INT16_MAX = -(1 << 15), (1 << 15) - 1
INT32_MIN, INT32_MAX = -(1 << 31), (1 << 31) - 1


class OverflowInNet(ArithmeticError):
    """A sum that leaves the integer type the engine keeps it in."""


def truncating_division(numerator, denominator):
    """Integer division that rounds toward zero, as C++ does."""
    quotient = abs(numerator) // abs(denominator)
    return quotient if (numerator < 0) == (denominator < 0) else -quotient


def accumulator(net, features):
    total = net.feature_bias.astype(np.int64) + net.feature_weights[features].astype(np.int64).sum(axis=0)
    if total.min() < INT16_MIN or total.max() > INT16_MAX:
        raise OverflowInNet("an accumulator leaves int16")
    return total


def _activated_sum(net, clamped, weights):
    products = clamped * weights
    if net.activation == SCRELU:
        products = products * clamped
    return int(products.sum())


def output(net, position):
    """The net's raw output for the side to move: the sum of the activated accumulators and the bucket's bias."""
    us = position.side_to_move
    them = BLACK if us == WHITE else WHITE
    bucket = output_bucket(len(position.men), net.buckets)
    weights = net.output_weights[bucket].astype(np.int64)
    clamped = [np.clip(accumulator(net, active_features(position, side)), 0, net.qa) for side in (us, them)]
    total = _activated_sum(net, clamped[0], weights[: net.hidden]) + _activated_sum(net, clamped[1],
                                                                                      weights[net.hidden:])
    if not INT32_MIN <= total <= INT32_MAX:
        raise OverflowInNet("the output sum leaves 32 bits")
    if net.activation == SCRELU:
        total = truncating_division(total, net.qa)
    return total + int(net.output_bias[bucket])


def evaluate(net, position):
    """The evaluation in centipawns, from the side to move's view."""
    return truncating_division(output(net, position) * net.scale, net.qa * net.qb)

"""The quantized net file: its header, the writer and the loader.

The file is little-endian: a 64-byte header (magic, version, architecture,
quantization, payload size, CRC-32 of the payload, 16 reserved zero bytes)
followed by the payload: the feature weights int16[768][N], the feature bias
int16[N], the output weights int16[B][2N] and the output bias int32[B].
"""

import os
import struct
import zlib
from dataclasses import dataclass

import numpy as np

MAGIC = b"ZORVNNUE"
FORMAT_VERSION = 1
INPUTS = 768
HEADER_BYTES = 64
HEADER = struct.Struct("<8sIIIIIiiiII16s")
MIN_HIDDEN, MAX_HIDDEN, HIDDEN_STEP = 16, 4096, 16
MAX_BUCKETS = 16
CRELU, SCRELU = 0, 1
ACTIVATION_NAMES = {CRELU: "crelu", SCRELU: "screlu"}
DEFAULT_QA, DEFAULT_QB, DEFAULT_SCALE = 255, 64, 400

assert HEADER.size == HEADER_BYTES


class NetFileError(ValueError):
    """A net file that cannot be used, with the reason."""


@dataclass
class QuantizedNet:
    """The integers of a net as the engine holds them."""

    hidden: int
    buckets: int
    activation: int
    qa: int
    qb: int
    scale: int
    feature_weights: np.ndarray  # int16 [768][hidden]
    feature_bias: np.ndarray  # int16 [hidden]
    output_weights: np.ndarray  # int16 [buckets][2 * hidden]
    output_bias: np.ndarray  # int32 [buckets]


def payload_bytes(hidden, buckets):
    """The payload size that an architecture implies."""
    return 2 * INPUTS * hidden + 2 * hidden + 2 * buckets * 2 * hidden + 4 * buckets


def check_architecture(hidden, buckets, activation, qa, qb, scale):
    if not (MIN_HIDDEN <= hidden <= MAX_HIDDEN and hidden % HIDDEN_STEP == 0):
        raise NetFileError(f"hidden size {hidden} is not a multiple of {HIDDEN_STEP} in {MIN_HIDDEN}..{MAX_HIDDEN}")
    if not 1 <= buckets <= MAX_BUCKETS:
        raise NetFileError(f"output bucket count {buckets} is not in 1..{MAX_BUCKETS}")
    if activation not in ACTIVATION_NAMES:
        raise NetFileError(f"unknown activation code {activation}")
    if qa <= 0 or qb <= 0 or scale <= 0:
        raise NetFileError(f"quantization factors must be positive (QA {qa}, QB {qb}, SCALE {scale})")


def _payload(net):
    parts = (
        np.ascontiguousarray(net.feature_weights, dtype="<i2"),
        np.ascontiguousarray(net.feature_bias, dtype="<i2"),
        np.ascontiguousarray(net.output_weights, dtype="<i2"),
        np.ascontiguousarray(net.output_bias, dtype="<i4"),
    )
    return b"".join(part.tobytes() for part in parts)


def encode(net):
    """The bytes of a net file."""
    check_architecture(net.hidden, net.buckets, net.activation, net.qa, net.qb, net.scale)
    expected_shapes = ((INPUTS, net.hidden), (net.hidden,), (net.buckets, 2 * net.hidden), (net.buckets,))
    arrays = (net.feature_weights, net.feature_bias, net.output_weights, net.output_bias)
    for array, shape in zip(arrays, expected_shapes):
        if tuple(array.shape) != shape:
            raise NetFileError(f"an array of shape {tuple(array.shape)} where {shape} belongs")
    payload = _payload(net)
    header = HEADER.pack(MAGIC, FORMAT_VERSION, INPUTS, net.hidden, net.buckets, net.activation, net.qa, net.qb,
                         net.scale, len(payload), zlib.crc32(payload), bytes(16))
    return header + payload


def write(path, net):
    """Writes a net file whole: a stopped write leaves no half file under the name."""
    data = encode(net)
    temporary = f"{path}.part"
    with open(temporary, "wb") as out:
        out.write(data)
    os.replace(temporary, path)


def decode(data):
    """The net of a file's bytes; a file that is not a sound net raises NetFileError."""
    if len(data) < HEADER_BYTES:
        raise NetFileError(f"{len(data)} bytes are too short for the {HEADER_BYTES}-byte header")
    (magic, version, inputs, hidden, buckets, activation, qa, qb, scale, size, crc,
     reserved) = HEADER.unpack_from(data)
    if magic != MAGIC:
        raise NetFileError("not a zorv net (wrong magic)")
    if version != FORMAT_VERSION:
        raise NetFileError(f"net format version {version}, this trainer reads version {FORMAT_VERSION}")
    if inputs != INPUTS:
        raise NetFileError(f"{inputs} inputs, the net has {INPUTS}")
    check_architecture(hidden, buckets, activation, qa, qb, scale)
    if reserved != bytes(16):
        raise NetFileError("the reserved header bytes are not zero")
    if size != payload_bytes(hidden, buckets):
        raise NetFileError(f"payload size {size} does not match the architecture "
                           f"({payload_bytes(hidden, buckets)} bytes)")
    if len(data) != HEADER_BYTES + size:
        raise NetFileError(f"the file has {len(data)} bytes, the header says {HEADER_BYTES + size}")
    payload = memoryview(data)[HEADER_BYTES:]
    if zlib.crc32(payload) != crc:
        raise NetFileError("checksum mismatch: the net file is damaged")
    offset = 0

    def take(dtype, count, shape):
        nonlocal offset
        array = np.frombuffer(payload, dtype=dtype, count=count, offset=offset).reshape(shape)
        offset += array.nbytes
        return array.astype(np.int16 if dtype == "<i2" else np.int32)

    feature_weights = take("<i2", INPUTS * hidden, (INPUTS, hidden))
    feature_bias = take("<i2", hidden, (hidden,))
    output_weights = take("<i2", buckets * 2 * hidden, (buckets, 2 * hidden))
    output_bias = take("<i4", buckets, (buckets,))
    return QuantizedNet(hidden, buckets, activation, qa, qb, scale, feature_weights, feature_bias, output_weights,
                        output_bias)


def read(path):
    with open(path, "rb") as source:
        return decode(source.read())


def quantize(feature_weights, feature_bias, output_weights, output_bias, activation, qa=DEFAULT_QA, qb=DEFAULT_QB,
             scale=DEFAULT_SCALE):
    """The integers of a float net (feature weights [768][N], bias [N], output weights [B][2N], bias [B]).

    A weight that does not fit its integer type raises NetFileError: the
    trainer clips its weights so that this cannot happen.
    """

    def rounded(values, factor, dtype):
        scaled = np.rint(np.asarray(values, dtype=np.float64) * factor)
        limits = np.iinfo(dtype)
        if scaled.size and (scaled.min() < limits.min or scaled.max() > limits.max):
            raise NetFileError(f"a weight times {factor} does not fit {np.dtype(dtype).name}")
        return scaled.astype(dtype)

    output_weights = np.asarray(output_weights)
    return QuantizedNet(hidden=output_weights.shape[1] // 2, buckets=output_weights.shape[0], activation=activation,
                        qa=qa, qb=qb, scale=scale, feature_weights=rounded(feature_weights, qa, np.int16),
                        feature_bias=rounded(feature_bias, qa, np.int16),
                        output_weights=rounded(output_weights, qb, np.int16),
                        output_bias=rounded(output_bias, qa * qb, np.int32))

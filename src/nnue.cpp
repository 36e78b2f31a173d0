/*
 * Turns the bytes of a network file into a net and back, and evaluates chess positions with that
 * net in integer arithmetic. A file on disk and the bytes built into the binary take the same
 * path: the header is checked, then the payload's length and checksum, and only then are the
 * weights read. Evaluation sums one accumulator per perspective from the men on the board, then
 * runs both through the output weights of the bucket chosen by the count of men. The output step
 * takes finished accumulators, so a caller that keeps its own can skip the summing.
 */
#include "nnue.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <sys/stat.h>

#include "nnuekernels.h"

// The bytes of nets/default.nnue (nnuedefault.cpp).
struct EmbeddedNetBytes {
    // nnuedefault.cpp defines this struct again without a shared header, so the two definitions
    // must change together.
    const unsigned char* data;
    size_t size;
};
EmbeddedNetBytes embeddedNetBytes();

namespace {

// Header fields by offset.
const size_t MAGIC_BYTES = 8;
// Each field is four bytes, in the order nnueNetFile writes them; moving one here means moving it
// there.
const size_t VERSION_AT = 8, INPUTS_AT = 12, HIDDEN_AT = 16, BUCKETS_AT = 20, ACTIVATION_AT = 24;
const size_t QA_AT = 28, QB_AT = 32, SCALE_AT = 36, PAYLOAD_AT = 40, CHECKSUM_AT = 44, RESERVED_AT = 48;

// The largest file the format allows: the widest net with the most buckets.
const size_t MAX_PAYLOAD_BYTES = (size_t)NNUE_INPUTS * NNUE_MAX_HIDDEN * 2 + NNUE_MAX_HIDDEN * 2 +
                                 (size_t)NNUE_MAX_BUCKETS * 2 * NNUE_MAX_HIDDEN * 2 + NNUE_MAX_BUCKETS * 4;

// Assembles the value byte by byte, lowest first, so neither the host's byte order nor the
// alignment of p matters. The casts come before the shifts because a byte of 128 or more shifted
// by 24 would overflow a signed int.
uint32_t readU32(const unsigned char* p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

void writeU32(std::vector<unsigned char>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back((unsigned char)(value >> shift));
}

// CRC-32 with the IEEE 802.3 polynomial, reflected, as zlib computes it.
uint32_t crc32Of(const unsigned char* data, size_t size) {
    // Built once, on the first call. Entry n is what eight single-bit steps make of the byte n, so
    // the loop below can take a whole byte at a time.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> entries{};
        for (uint32_t n = 0; n < 256; n++) {
            uint32_t c = n;
            for (int bit = 0; bit < 8; bit++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; i++) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// The weights are two bytes each and the output biases four. With hidden 16 and one bucket that is
// 24576 + 32 + 64 + 4 = 24676 bytes.
size_t payloadBytesOf(int hidden, int buckets) {
    return (size_t)NNUE_INPUTS * hidden * 2 + (size_t)hidden * 2 + (size_t)buckets * 2 * hidden * 2 +
           (size_t)buckets * 4;
}

// Moves the caller's pointer past what it read, so successive calls walk through the payload. It
// does no bounds check: the length must have been verified before.
void readInt16s(const unsigned char*& p, std::vector<int16_t>& values, size_t count) {
    values.resize(count);
    // The two bytes form a number from 0 to 65535 that is then reinterpreted as signed: FF FF
    // gives 65535, stored as -1.
    for (size_t i = 0; i < count; i++, p += 2) values[i] = (int16_t)(uint16_t)(p[0] | p[1] << 8);
}

void writeInt16s(std::vector<unsigned char>& out, const std::vector<int16_t>& values) {
    for (int16_t value : values) {
        out.push_back((unsigned char)((uint16_t)value & 0xFF));
        out.push_back((unsigned char)((uint16_t)value >> 8));
    }
}

// Compares as signed, so a field of 0xFFFFFFFF counts as -1 and falls below the low bound.
bool inRange(uint32_t value, int low, int high) { return (int32_t)value >= low && (int32_t)value <= high; }

// The header's architecture, or the reason it is refused.
bool readHeader(const unsigned char* data, size_t size, NnueNet& net, std::string& error) {
    // Must come first: every read below is at a fixed offset inside the header.
    if (size < (size_t)NNUE_HEADER_BYTES) {
        error = "truncated: " + std::to_string(size) + " bytes, less than the header's " +
                std::to_string(NNUE_HEADER_BYTES);
        return false;
    }
    if (memcmp(data, NNUE_MAGIC, MAGIC_BYTES) != 0) {
        error = std::string("not a network file (no ") + NNUE_MAGIC + " at its start)";
        return false;
    }
    uint32_t version = readU32(data + VERSION_AT), inputs = readU32(data + INPUTS_AT);
    uint32_t hidden = readU32(data + HIDDEN_AT), buckets = readU32(data + BUCKETS_AT);
    uint32_t activation = readU32(data + ACTIVATION_AT);
    uint32_t qa = readU32(data + QA_AT), qb = readU32(data + QB_AT), scale = readU32(data + SCALE_AT);
    // The first mismatch ends the chain, so one reason is reported. An empty error means that all
    // passed, which relies on the caller having cleared it.
    if (version != NNUE_FORMAT_VERSION)
        error = "format version " + std::to_string(version) + ", this engine reads version " +
                std::to_string(NNUE_FORMAT_VERSION);
    else if (inputs != (uint32_t)NNUE_INPUTS)
        error = std::to_string(inputs) + " inputs, this engine's nets have " + std::to_string(NNUE_INPUTS);
    else if (!inRange(hidden, NNUE_MIN_HIDDEN, NNUE_MAX_HIDDEN) || hidden % NNUE_HIDDEN_STEP != 0)
        error = "hidden size " + std::to_string(hidden) + ", not a multiple of " + std::to_string(NNUE_HIDDEN_STEP) +
                " from " + std::to_string(NNUE_MIN_HIDDEN) + " to " + std::to_string(NNUE_MAX_HIDDEN);
    else if (!inRange(buckets, 1, NNUE_MAX_BUCKETS))
        error = std::to_string(buckets) + " output buckets, not from 1 to " + std::to_string(NNUE_MAX_BUCKETS);
    else if (activation > (uint32_t)NnueActivation::SquaredClippedRelu)
        error = "unknown activation code " + std::to_string(activation);
    else if (!inRange(qa, 1, NNUE_MAX_QUANTIZATION) || !inRange(qb, 1, NNUE_MAX_QUANTIZATION))
        error = "quantization QA " + std::to_string((int32_t)qa) + ", QB " + std::to_string((int32_t)qb) +
                ", not from 1 to " + std::to_string(NNUE_MAX_QUANTIZATION);
    else if (!inRange(scale, 1, NNUE_MAX_SCALE))
        error = "scale " + std::to_string((int32_t)scale) + ", not from 1 to " + std::to_string(NNUE_MAX_SCALE);
    if (!error.empty()) return false;
    for (size_t i = RESERVED_AT; i < (size_t)NNUE_HEADER_BYTES; i++)
        if (data[i] != 0) {
            error = "the header's reserved bytes are not zero";
            return false;
        }
    net.hidden = (int)hidden;
    net.buckets = (int)buckets;
    net.activation = (NnueActivation)activation;
    net.qa = (int)qa;
    net.qb = (int)qb;
    net.scale = (int)scale;
    return true;
}

// Needs readHeader to have succeeded: it supplies the sizes, and its length check keeps size -
// NNUE_HEADER_BYTES from wrapping below zero. The checksum comes last because it reads the whole
// payload, which must first be known to be there.
bool checkPayloadSize(const unsigned char* data, size_t size, const NnueNet& net, std::string& error) {
    size_t expected = payloadBytesOf(net.hidden, net.buckets);
    uint32_t stated = readU32(data + PAYLOAD_AT);
    if (stated != expected)
        error = "the header states a payload of " + std::to_string(stated) + " bytes, the architecture has " +
                std::to_string(expected);
    else if (size - NNUE_HEADER_BYTES < expected)
        error = "truncated: " + std::to_string(size) + " bytes, the net needs " +
                std::to_string(NNUE_HEADER_BYTES + expected);
    else if (size - NNUE_HEADER_BYTES > expected)
        error = std::to_string(size - NNUE_HEADER_BYTES - expected) + " bytes after the net's " +
                std::to_string(NNUE_HEADER_BYTES + expected);
    else if (crc32Of(data + NNUE_HEADER_BYTES, expected) != readU32(data + CHECKSUM_AT))
        error = "the checksum does not match the weights (a damaged file)";
    return error.empty();
}

// A single weight that is too large decides for the whole net. With QA 255, a weight of 128 gives
// 32640 and fits, while 129 gives 32895 and does not.
bool outputFitsSixteenBits(const NnueNet& net) {
    for (int16_t w : net.outputWeights)
        if (std::abs((int)w) * net.qa > 32767) return false;
    return true;
}

}  // namespace

bool loadNnueNet(const unsigned char* data, size_t size, NnueNet& net, std::string& error) {
    error.clear();
    // Everything is read into a local net and moved out at the end, so a refusal leaves the
    // caller's net as it was.
    NnueNet read;
    if (!readHeader(data, size, read, error) || !checkPayloadSize(data, size, read, error)) return false;
    const unsigned char* p = data + NNUE_HEADER_BYTES;
    size_t hidden = (size_t)read.hidden;
    // The order of these reads is the file's layout and must match the order of writes in
    // nnueNetFile.
    readInt16s(p, read.featureWeights, NNUE_INPUTS * hidden);
    readInt16s(p, read.featureBias, hidden);
    readInt16s(p, read.outputWeights, (size_t)read.buckets * 2 * hidden);
    read.outputBias.resize(read.buckets);
    for (int b = 0; b < read.buckets; b++, p += 4) read.outputBias[b] = (int32_t)readU32(p);
    read.outputFitsSixteenBits = outputFitsSixteenBits(read);
    net = std::move(read);
    return true;
}

bool loadNnueNetFile(const std::string& path, NnueNet& net, std::string& error) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        error = "cannot open " + path;
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = path + " is not a file";
        return false;
    }
    // Refused before the buffer is allocated, so an oversized file costs no memory.
    if ((size_t)status.st_size > NNUE_HEADER_BYTES + MAX_PAYLOAD_BYTES) {
        error = path + ": " + std::to_string((long long)status.st_size) + " bytes, more than any net has";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((size_t)status.st_size);
    // A read that comes up short fails here too. An empty file passes and is then refused by
    // loadNnueNet as truncated.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), (std::streamsize)bytes.size())) {
        error = "cannot read " + path;
        return false;
    }
    if (loadNnueNet(bytes.data(), bytes.size(), net, error)) return true;
    error = path + ": " + error;
    return false;
}

std::vector<unsigned char> nnueNetFile(const NnueNet& net) {
    // The payload is built before the header because the header carries its size and checksum.
    std::vector<unsigned char> payload;
    writeInt16s(payload, net.featureWeights);
    writeInt16s(payload, net.featureBias);
    writeInt16s(payload, net.outputWeights);
    for (int32_t bias : net.outputBias) writeU32(payload, (uint32_t)bias);
    std::vector<unsigned char> file(NNUE_MAGIC, NNUE_MAGIC + MAGIC_BYTES);
    for (uint32_t field : {NNUE_FORMAT_VERSION, (uint32_t)NNUE_INPUTS, (uint32_t)net.hidden, (uint32_t)net.buckets,
                           (uint32_t)net.activation, (uint32_t)net.qa, (uint32_t)net.qb, (uint32_t)net.scale,
                           (uint32_t)payload.size(), crc32Of(payload.data(), payload.size())})
        writeU32(file, field);
    // The magic and ten fields fill 48 bytes; this pads the header to 64 with the zeros that
    // readHeader demands.
    file.resize(NNUE_HEADER_BYTES, 0);
    file.insert(file.end(), payload.begin(), payload.end());
    return file;
}

const NnueNet& embeddedNnueNet() {
    // Loaded on the first call and kept, so later calls return the same net without parsing it
    // again.
    static const NnueNet net = [] {
        NnueNet loaded;
        std::string error;
        EmbeddedNetBytes bytes = embeddedNetBytes();
        if (!loadNnueNet(bytes.data, bytes.size, loaded, error))
            abortWith("the network built into the engine is refused: " + error);
        return loaded;
    }();
    return net;
}

// The divisor is 32 / buckets rounded up. With 8 buckets it is 4: 2 to 5 men give bucket 0, and 32
// men give 30 / 4 = 7. Some counts leave the top unused: 12 buckets give a divisor of 3, so 32 men
// reach only bucket 10.
int nnueBucket(const NnueNet& net, int men) {
    int divisor = (NNUE_MAX_MEN + net.buckets - 1) / net.buckets;
    return std::clamp((men - 2) / divisor, 0, net.buckets - 1);
}

int nnueOutput(const NnueNet& net, const int16_t* us, const int16_t* them, int men) {
    const NnueKernels& kernels = nnueKernels();
    int n = net.hidden;
    // A bucket's row holds 2 * n weights, the first n for the side to move and the rest for the
    // other side, so swapping us and them changes the result.
    const int16_t* weights = net.outputWeights.data() + (size_t)nnueBucket(net, men) * 2 * n;
    long long out;
    if (net.activation == NnueActivation::ClippedRelu) {
        // Added as unsigned because signed overflow is undefined, then read back as signed.
        uint32_t sum = (uint32_t)kernels.clippedDot(us, weights, n, net.qa) +
                       (uint32_t)kernels.clippedDot(them, weights + n, n, net.qa);
        out = (int32_t)sum;
    } else {
        // When some weight times QA exceeds 16 bits, the plain kernel is used, which multiplies in
        // 32 bits.
        const NnueKernels& squared = net.outputFitsSixteenBits ? kernels : *plainNnueKernels();
        uint32_t sum = (uint32_t)squared.squaredClippedDot(us, weights, n, net.qa) +
                       (uint32_t)squared.squaredClippedDot(them, weights + n, n, net.qa);
        // Squaring brings in a second factor of QA. Dividing it out, rounding toward zero, leaves
        // the same QA * QB units as the other branch, which the bias and the final division
        // expect.
        out = (int32_t)sum / net.qa;
    }
    // The bias is added in 64 bits. With QA 255, QB 64 and scale 400, a total of 16320 becomes
    // 16320 * 400 / 16320 = 400 centipawns.
    out += net.outputBias[nnueBucket(net, men)];
    // A net whose sums fill 32 bits can ask for more centipawns than an int holds.
    long long centipawns = out * net.scale / ((long long)net.qa * net.qb);
    // The lower bound is -INT_MAX, not INT_MIN, so the result can be negated without overflow.
    return (int)std::clamp(centipawns, (long long)-INT_MAX, (long long)INT_MAX);
}

// The caller provides room for net.hidden values; whatever they held is overwritten.
void refreshNnueAccumulator(const NnueNet& net, ChessBoard* board, bool whitePerspective, int16_t* values) {
    const int16_t* columns[NNUE_MAX_MEN];
    int count = 0;
    // Each step clears the lowest set bit, visiting every occupied square once; the count limit
    // keeps columns within its array.
    for (u64 men = board->occupied; men && count < NNUE_MAX_MEN; men &= men - 1) {
        short square = (short)__builtin_ctzll(men);
        int feature = nnueFeature(whitePerspective, board->boardContents[square], square);
        columns[count++] = net.featureWeights.data() + (size_t)feature * net.hidden;
    }
    // Starts from the feature bias and adds one column per man; nothing is removed, hence the null
    // list with count 0.
    nnueKernels().updateColumns(values, net.featureBias.data(), columns, count, nullptr, 0, net.hidden);
}

int nnueEvaluate(const NnueNet& net, ChessBoard* board) {
    // Allocates and sums both accumulators on every call, keeping nothing between positions.
    std::vector<int16_t> white(net.hidden), black(net.hidden);
    refreshNnueAccumulator(net, board, true, white.data());
    refreshNnueAccumulator(net, board, false, black.data());
    int men = NumOnes(board->occupied);
    // The side to move's accumulator goes first, which puts the score in that side's view.
    return board->whiteToMove ? nnueOutput(net, white.data(), black.data(), men)
                              : nnueOutput(net, black.data(), white.data(), men);
}
